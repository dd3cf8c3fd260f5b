/*
 * Builds the plain and the ANSI bulletin from one list of directory entries and, when a page path
 * is given, an HTML page from the same list. Text is gathered in two BulletinFile objects, and
 * each file then goes through its ReplacementFile in a fixed order: start writing, complete, put
 * in place, sync folders. The order keeps the old bulletins until both new ones are complete. A
 * failure in a bulletin step leaves by exception, while a run-time or system error in a page step
 * is stored for the caller and ends only the page.
 */
#include "directory/write_bulletins.h"

#include <optional>

#include "platform/system/system_error.h"
#include "core/run_time_error.h"
#include "directory/box_characters.h"
#include "directory/html_page.h"

namespace directory {
namespace {

// The colour constants are built from this one at start-up, in order of definition, so it has to
// stay above them.
const std::string kEsc = "\x1b";
const std::string kAnsiClear = kEsc + "[2J";
const std::string kAnsiRed = kEsc + "[1;31m";
const std::string kAnsiGreen = kEsc + "[1;32m";
const std::string kAnsiYellow = kEsc + "[1;33m";
const std::string kAnsiCyan = kEsc + "[1;36m";
const std::string kAnsiWhite = kEsc + "[1;37m";

std::string_view Text(const DirectoryEntry& entry, Field field) { return entry.field(field); }

const std::string kRule = Repeat(kHorizontal, 67);
// Carries its own colour, or the rule would take on the cyan in which the notes line ends.
const std::string kAnsiRule = kAnsiWhite + kRule;

void WriteHeaders(BulletinFile& plain, BulletinFile& ansi) {
    plain.writeLine(" ");
    plain.writeLine(" " + Repeat(kHorizontal, 4) + " CURRENT BBS LISTING " + Repeat(kHorizontal, 12));
    plain.writeLine(" ");
    // The clear code fills the place of the plain file's blank first line, so the heading is the
    // second line in both.
    ansi.writeLine(kAnsiClear);
    ansi.writeLine(kAnsiWhite + Repeat(kHorizontal, 4) + " " + kAnsiRed + "CURRENT BBS LISTING" + kAnsiWhite + " " +
                   Repeat(kHorizontal, 12));
    ansi.writeLine(" ");
}

// Every field at its full width, so that the columns of the bulletin line up.
void WriteEntry(const DirectoryEntry& e, BulletinFile& plain, BulletinFile& ansi) {
    plain.writeLine({"BBS: ", Text(e, Field::bbsName), "     PHONE: ", Text(e, Field::phoneNumber), "     BAUD: ",
                     Text(e, Field::maxBaud)});
    // A colour holds until the next code, so each label and value is preceded by one. The gaps
    // differ from the plain line's (four spaces before PHONE, not five), so columns match within a
    // file, not between the two.
    ansi.writeLine({kAnsiRed, "BBS: ", kAnsiYellow, Text(e, Field::bbsName), kAnsiGreen, "    PHONE: ", kAnsiYellow,
                    Text(e, Field::phoneNumber), kAnsiGreen, "    BAUD: ", kAnsiYellow, Text(e, Field::maxBaud)});
    plain.writeLine({"SYSOP: ", Text(e, Field::sysopName), "   TYPE: ", Text(e, Field::bbsType), "   HOURS: ",
                     Text(e, Field::hours)});
    ansi.writeLine({kAnsiCyan, "SYSOP: ", kAnsiWhite, Text(e, Field::sysopName), kAnsiCyan, "    TYPE: ", kAnsiGreen,
                    Text(e, Field::bbsType), kAnsiYellow, "    HOURS: ", kAnsiCyan, Text(e, Field::hours)});
    plain.writeLine({"NOTES: ", Text(e, Field::notes)});
    ansi.writeLine({kAnsiYellow, "NOTES: ", kAnsiCyan, Text(e, Field::notes)});
    plain.writeLine(kRule);
    ansi.writeLine(kAnsiRule);
}

}  // namespace

int WriteBulletins(DirectoryFile* directory, const BulletinPaths& paths, std::vector<FileInUse> otherFilesInUse) {
    PageWritten none;
    // An empty page path skips every page step, so `none` comes back unchanged and can be dropped.
    return WriteBulletinsAndPage(directory, paths, std::move(otherFilesInUse), "", PageOptions{}, none);
}

int WriteBulletinsAndPage(DirectoryFile* directory, const BulletinPaths& paths, std::vector<FileInUse> otherFilesInUse,
                          const std::string& pagePath, const PageOptions& pageOptions, PageWritten& page) {
    std::vector<FileInUse> filesInUse = std::move(otherFilesInUse);
    if (directory) filesInUse.insert(filesInUse.begin(), {directory->path(), "the directory file"});
    CheckBulletinPath(paths.plain, filesInUse);
    CheckBulletinPath(paths.ansi, filesInUse);
    BulletinFile plain(paths.plain);
    BulletinFile ansi(paths.ansi);
    // The page's failures are its own: noted, the page given up, the bulletins written on.
    std::optional<ReplacementFile> pageFile;
    // Runs a step only while the page is still alive. A failure empties `pageFile`, which turns
    // the later calls into no-ops and keeps the first failure; other exception types pass through.
    auto forPage = [&page, &pageFile](auto step) {
        if (!pageFile) return;
        try {
            step(*pageFile);
        } catch (const core::RunTimeError&) {
            page.failure = std::current_exception();
            pageFile.reset();
        } catch (const platform::SystemError&) {
            page.failure = std::current_exception();
            pageFile.reset();
        }
    };
    if (!pagePath.empty()) {
        try {
            std::vector<FileInUse> pageFilesInUse = filesInUse;
            // The page may not take either bulletin's path, or it would replace a bulletin just
            // written.
            pageFilesInUse.push_back({paths.plain, "the plain bulletin"});
            pageFilesInUse.push_back({paths.ansi, "the ANSI bulletin"});
            CheckBulletinPath(pagePath, pageFilesInUse);
            pageFile.emplace(pagePath);
        } catch (const core::RunTimeError&) {
            page.failure = std::current_exception();
        } catch (const platform::SystemError&) {
            page.failure = std::current_exception();
        }
    }
    WriteHeaders(plain, ansi);
    // Without a directory the list stays empty: the bulletins hold their headings alone and 0 is
    // returned.
    std::vector<DirectoryEntry> entries;
    if (directory) entries = ReadEntriesToShow(*directory);
    // Some 300 bytes of an entry's plain lines and 400 of its ANSI lines.
    plain.reserve(256 + entries.size() * 320);
    // With 9 entries this reserves 256 + 9 * 448 = 4288 bytes, and the plain file 3136.
    ansi.reserve(256 + entries.size() * 448);
    for (const DirectoryEntry& entry : entries) WriteEntry(entry, plain, ansi);
    int n = static_cast<int>(entries.size());
    if (directory) CloseDirectory(*directory);
    plain.writeOut();
    ansi.writeOut();
    // All the files are started before the first is completed, so that their writes can overlap.
    plain.replacement().startWriting();
    ansi.replacement().startWriting();
    forPage([&entries, &pageOptions](ReplacementFile& file) {
        file.write(HtmlPageOf(entries, pageOptions));
        file.startWriting();
    });
    plain.replacement().complete();
    ansi.replacement().complete();
    forPage([](ReplacementFile& file) { file.complete(); });
    try {
        plain.replacement().putInPlace();
        ansi.replacement().putInPlace();
    } catch (...) {
        // The first bulletin may already be in place when the second fails, so the folders are
        // synced before the error goes on; the page is then never put in place.
        ReplacementFile::SyncFoldersOf({&plain.replacement(), &ansi.replacement()});
        throw;
    }
    forPage([](ReplacementFile& file) { file.putInPlace(); });
    // A page given up by now is passed as null.
    ReplacementFile::SyncFoldersOf({&plain.replacement(), &ansi.replacement(), pageFile ? &*pageFile : nullptr});
    if (pageFile) page.entries = n;
    return n;
}

}  // namespace directory
