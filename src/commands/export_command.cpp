// norvika-door --export [CONFIG] [--html FILE] [--title TEXT] [--syncterm FILE] [--dir DIR]: writes
// both bulletins now, byte for byte as a call's Q writes them: to the paths of the configuration
// file's lines 6 and 7, or without one (or with LOCAL) to the names a LOCAL call writes; the web
// page that --html or the configuration's HTML= line names, titled with the board's name
// (configuration line 1) or --title's text; and the SyncTERM dialing directory that --syncterm or
// its SYNCTERM= line names.
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/system_error.h"
#include "core/run_time_error.h"
#include "console/door_text.h"
#include "directory/capacity.h"
#include "directory/directory_file.h"
#include "directory/page_seen_marks.h"
#include "directory/syncterm_list.h"
#include "directory/write_bulletins.h"
#include "startup/configuration_file.h"
#include "startup/start_door.h"
#include "commands/directory_command_line.h"
#include "commands/command_table.h"

namespace commands {
namespace {

std::string Shown(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

constexpr std::string_view kHtmlOption = "--html";
constexpr std::string_view kSyncTermOption = "--syncterm";
constexpr std::string_view kTitleOption = "--title";

int Export(const DirectoryCommandLine& line, const std::optional<std::string>& htmlOperand,
           const std::optional<std::string>& syncTermOperand) {
    if (line.flags.count(std::string(kHtmlOption)))
        throw CommandMisused("--html needs the web page's file, such as --html /var/www/boards.html");
    if (line.flags.count(std::string(kSyncTermOption)))
        throw CommandMisused("--syncterm needs the dialing directory's file, such as --syncterm /var/www/boards.lst");
    directory::BulletinPaths paths{startup::kLocalPlainBulletin, startup::kLocalAnsiBulletin};
    std::vector<directory::FileInUse> filesInUse;
    // A page named on the command line is named from where the command was given.
    std::optional<std::string> htmlPath;
    directory::PageOptions pageOptions;
    if (htmlOperand) htmlPath = htmlOperand->empty() ? "" : (line.startedIn / *htmlOperand).string();
    std::optional<std::string> listPath;
    if (syncTermOperand) listPath = syncTermOperand->empty() ? "" : (line.startedIn / *syncTermOperand).string();
    if (!line.operands.empty() && console::UpperCase(line.operands[0]) != "LOCAL") {
        // Named as the shell gives it, from where the command was given.
        std::string configurationPath = (line.startedIn / line.operands[0]).string();
        startup::Configuration configuration = startup::ReadConfiguration(configurationPath);
        startup::TakeCapacity(configuration);
        paths = {configuration.plainBulletinPath, configuration.ansiBulletinPath};
        pageOptions.title = directory::PageTitleOf(configuration.returnToName);
        filesInUse = {{configurationPath, "the configuration file"}, {configuration.dropFilePath, "the drop file"}};
        if (!htmlPath && configuration.htmlPagePath && !configuration.htmlPagePath->empty())
            htmlPath = configuration.htmlPagePath;
        if (!listPath && configuration.syncTermPath && !configuration.syncTermPath->empty())
            listPath = configuration.syncTermPath;
    }
    auto title = line.values.find(std::string(kTitleOption));
    if (title != line.values.end()) {
        if (!htmlPath)
            throw CommandMisused("--title names the web page's title: give --html FILE too, or a configuration with an HTML= line");
        pageOptions.title = directory::PageTitleOf(title->second);
    }
    if (htmlPath) {
        // Refused before anything is written, so a page over a file in use leaves the bulletins too.
        std::vector<directory::FileInUse> inUse = filesInUse;
        inUse.push_back({directory::kDirectoryFileName, "the directory file"});
        inUse.push_back({paths.plain, "the plain bulletin"});
        inUse.push_back({paths.ansi, "the ANSI bulletin"});
        directory::CheckBulletinPath(*htmlPath, inUse);
    }
    std::vector<directory::FileInUse> listInUse = filesInUse;
    listInUse.push_back({paths.plain, "the plain bulletin"});
    listInUse.push_back({paths.ansi, "the ANSI bulletin"});
    if (htmlPath) listInUse.push_back({*htmlPath, "the web page"});
    if (listPath) {
        std::vector<directory::FileInUse> inUse = listInUse;
        inUse.push_back({directory::kDirectoryFileName, "the directory file"});
        directory::CheckBulletinPath(*listPath, inUse);
    }
    std::optional<directory::DirectoryFile> file =
        directory::OpenExistingDirectory(directory::kDirectoryFileName, CommandLockWait("--export"));
    // The page, when there is one, is written with the bulletins, so that the three reach the disk
    // together; a page that fails leaves the bulletins written.
    // The records beyond the capacity, which no bulletin shows, are told after them.
    const auto records = file ? static_cast<std::uint64_t>(directory::CountEntries(*file)) : 0;
    directory::PageWritten page;
    platform::SystemClock clock;
    pageOptions.written = directory::WrittenAt(clock.now());
    if (htmlPath) {
        // What --probe saw of each board, once a probe has run beside the directory; the link to
        // the dialing directory written with the page.
        pageOptions.seenOf = directory::PageSeenMarks(directory::kSeenFileName);
        if (listPath) pageOptions.dialingDirectory = directory::DialingDirectoryLink(*htmlPath, *listPath);
    }
    int entries = directory::WriteBulletinsAndPage(file ? &*file : nullptr, paths, filesInUse,
                                                   htmlPath ? *htmlPath : std::string(), pageOptions, page);
    std::printf("Wrote %s and %s with %s.\n", Shown(paths.plain).c_str(), Shown(paths.ansi).c_str(),
                EntriesText(static_cast<std::uint64_t>(entries)).c_str());
    if (records > static_cast<std::uint64_t>(directory::DirectoryCapacity()))
        std::printf("%s\n", OverCapacityLine(records).c_str());
    if (htmlPath) {
        try {
            if (page.failure) std::rethrow_exception(page.failure);
        } catch (const core::RunTimeError& failure) {
            throw CommandRefused(Described(failure) + "; the bulletins are written, the web page is not");
        } catch (const platform::SystemError& failure) {
            throw CommandRefused(std::string(failure.what()) + "; the bulletins are written, the web page is not");
        }
        std::printf("Wrote the web page %s with %s.\n", Shown(*htmlPath).c_str(),
                    EntriesText(static_cast<std::uint64_t>(page.entries)).c_str());
    }
    if (listPath) {
        std::optional<directory::DirectoryFile> again =
            directory::OpenExistingDirectory(directory::kDirectoryFileName, CommandLockWait("--export"));
        int boards = directory::WriteSyncTermList(again ? &*again : nullptr, *listPath, listInUse,
                                                  static_cast<std::int64_t>(std::time(nullptr)));
        std::printf("Wrote the SyncTERM dialing directory %s with %d telnet board%s.\n", Shown(*listPath).c_str(), boards,
                    boards == 1 ? "" : "s");
    }
    return kCommandDone;
}


int ExportBulletinsNow(const CommandArguments& arguments) {
    // --html and --syncterm take their file; without one each stays behind as a flag, which the
    // body refuses.
    CommandArguments rest;
    std::optional<std::string> html, syncTerm;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        bool hasValue = i + 1 < arguments.size() && !arguments[i + 1].starts_with("--");
        if (arguments[i] == kHtmlOption && hasValue && !html)
            html = arguments[++i];
        else if (arguments[i] == kSyncTermOption && hasValue && !syncTerm)
            syncTerm = arguments[++i];
        else
            rest.push_back(arguments[i]);
    }
    return RunDirectoryCommand({"--export", {kHtmlOption, kSyncTermOption}, 1, "no bulletin written",
                                [&html, &syncTerm](const DirectoryCommandLine& line) { return Export(line, html, syncTerm); },
                                kCommandFailed,
                                {kTitleOption}},
                               rest);
}

}  // namespace

extern const DoorCommand kExportCommand{"--export [CONFIG] [--html FILE] [--title TEXT] [--syncterm FILE] [--dir DIR]",
                                        "write both bulletins now, as a call's Q does,\n"
                                        "and the web page --html or HTML= names, titled\n"
                                        "with the board's name (line 1) or TEXT, and\n"
                                        "the dialing list --syncterm or SYNCTERM= names",
                                        ExportBulletinsNow};

}  // namespace commands
