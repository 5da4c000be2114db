// The host's plugins: the core ones every app gets, and the file and opener plugins an app adds.
#pragma once

#include <memory>
#include <vector>

#include "host/plugin.h"

namespace qc {

// path, event, window, webview, app, resources, image, menu: in this order.
std::vector<std::unique_ptr<Plugin>> core_plugins();

std::unique_ptr<Plugin> fs_plugin_init();
std::unique_ptr<Plugin> opener_plugin_init();

}  // namespace qc
