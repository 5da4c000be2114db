/*
 * The entry point hands the whole program to qc::run.
 */
#include "app/run.h"

int main() { qc::run(); }
