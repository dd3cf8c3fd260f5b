// norvika-door --export [CONFIG] [--dir DIR]: writes both bulletins now, byte for byte as a call's
// Q writes them: to the paths of the configuration file's lines 6 and 7, or without one (or with
// LOCAL) to the names a LOCAL call writes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/door_text.h"
#include "directory/write_bulletins.h"
#include "startup/configuration_file.h"
#include "startup/directory_command.h"
#include "startup/directory_commands.h"
#include "startup/start_door.h"

namespace startup {
namespace {

std::string Shown(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

int Export(const DirectoryCommandLine& line) {
    directory::BulletinPaths paths{kLocalPlainBulletin, kLocalAnsiBulletin};
    std::vector<directory::FileInUse> filesInUse;
    if (!line.operands.empty() && console::UpperCase(line.operands[0]) != "LOCAL") {
        // Named as the shell gives it, from where the command was given.
        std::string configurationPath = (line.startedIn / line.operands[0]).string();
        Configuration configuration = ReadConfiguration(configurationPath);
        TakeCapacity(configuration);
        paths = {configuration.plainBulletinPath, configuration.ansiBulletinPath};
        filesInUse = {{configurationPath, "the configuration file"}, {configuration.dropFilePath, "the drop file"}};
    }
    std::optional<directory::DirectoryFile> file =
        directory::OpenExistingDirectory(directory::kDirectoryFileName, CommandLockWait("--export"));
    int entries = directory::WriteBulletins(file ? &*file : nullptr, paths, filesInUse);
    std::printf("Wrote %s and %s with %s.\n", Shown(paths.plain).c_str(), Shown(paths.ansi).c_str(),
                EntriesText(static_cast<std::uint64_t>(entries)).c_str());
    return kCommandDone;
}

}  // namespace

int ExportBulletinsNow(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--export", {}, 1, "no bulletin written", Export}, arguments);
}

}  // namespace startup
