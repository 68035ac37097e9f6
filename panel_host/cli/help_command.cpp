// `panel-host help [COMMAND]`: the program's help, or one command's.
#include <iostream>
#include <memory>

#include "command_options.h"
#include "common/host_error.h"

namespace panel_host {

CommandEntry add_help_command(CLI::App& app) {
  auto topic = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand("help", "Show the help of panel-host or of one command");
  command->add_option("COMMAND", *topic, "The command to explain");
  return {command, [&app, command, topic] {
            // The program's own help, which lists every command (app.help()
            // would give the help of the command being run: this one).
            if (topic->empty()) {
              std::cout << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
              return 0;
            }
            for (CLI::App* named : app.get_subcommands([](CLI::App*) { return true; }))
              if (named->get_name() == *topic && named != command) {
                std::cout << named->help(app.get_name());
                return 0;
              }
            throw HostError("help: unknown command '" + *topic + "'");
          }};
}

}  // namespace panel_host
