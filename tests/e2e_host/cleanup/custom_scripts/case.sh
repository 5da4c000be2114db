# Runs the case the test wrote into the home folder. `report` tells the test the script's process id
# and that of its last background child, on the Desktop.
report() {
  echo "$$ $!" >"$HOME/Desktop/pids.part"
  mv "$HOME/Desktop/pids.part" "$HOME/Desktop/pids"
}
. "$HOME/case.sh"
