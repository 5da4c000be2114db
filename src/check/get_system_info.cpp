/*
 * Runs the whole system check in a fixed order, logging each stage. It takes the processor and
 * memory snapshot first. It then fills in processors, volumes and the exam browser's version and
 * path, installing the browser and detecting it again when no version is found. Custom scripts run
 * only when the page sent some, and screen size, memory and the operating-system name and version
 * complete the record. Every step writes into the one SystemInfo that is returned, so a step that
 * finds nothing leaves its fields at their defaults instead of stopping the check.
 */
#include "check/get_system_info.h"

#include <string>

#include "check/collect_cpu_infos.h"
#include "check/collect_disk_infos.h"
#include "check/detect_seb.h"
#include "check/emit_log.h"
#include "check/os_version_text.h"
#include "check/system_snapshot.h"
#include "check/volume_list.h"

namespace qc {

namespace {

// On a failed installation the record keeps the absent version and path from the first detection;
// only a success replaces them with a fresh detection.
void install_and_recheck(EventEmitter& app, const CheckServices& services, SystemInfo& info) {
  emit_log(app, "We couldn't find Safe Exam Browser. Let's install it together! 🛠️");
  // install_seb runs one installation at a time: they share the temporary setup file's name.
  Result<std::string> installed = install_seb(app, services.setup_source, services.steps);
  if (!installed) {
    emit_log(app, "Oops! We couldn't install Safe Exam Browser. Please ask your teacher for help. 😢 " +
                      installed.error());
    return;
  }
  emit_log(app, "Great news! Safe Exam Browser was installed successfully. 🎉 " + *installed);
  emit_log(app, "Re-checking Safe Exam Browser details after successful installation");
  SebInstallation again = detect_seb(services.steps.processes);
  info.seb_version = std::move(again.version);
  info.seb_path = std::move(again.path);
}

}  // namespace

SystemInfo get_system_info(EventEmitter& app, std::optional<std::vector<CustomScript>> scripts,
                           const CheckServices& services) {
  SystemInfo info;
  emit_log(app, "System scan started. Let's learn more about your computer! 🖥️");
  SystemSnapshot snapshot = SystemSnapshot::take(services.facts);

  emit_log(app, "Checking your computer's brain (CPU)... 🧠");
  info.cpus = collect_cpu_infos(snapshot.processors());

  emit_log(app, "Looking at your computer's storage... 💽");
  info.disks = collect_disk_infos(list_volumes(services.facts));

  SebInstallation found = detect_seb(services.steps.processes);
  info.seb_version = std::move(found.version);
  info.seb_path = std::move(found.path);
  // Decided by the version alone: an empty version text still counts as installed.
  if (info.seb_version) {
    emit_log(app, "Safe Exam Browser is already installed! 👍");
  } else {
    install_and_recheck(app, services, info);
  }

  // When scripts holds no value, script_output keeps its default; an empty list is still handed to
  // run_custom_scripts.
  if (scripts) info.script_output = run_custom_scripts(app, *scripts, services.script_field, services.steps);

  ScreenSize screen = services.facts.primary_screen_size();
  info.screen_width = screen.width;
  info.screen_height = screen.height;

  // From the snapshot of the scan's start, also when an installation has run since.
  MemoryFigures memory = snapshot.memory_figures();
  info.total_memory = memory.total_memory;
  info.used_memory = memory.used_memory;

  info.os_name = services.os_name;
  info.os_version = os_version_text(services.facts.os_version_parts());
  return info;
}

}  // namespace qc
