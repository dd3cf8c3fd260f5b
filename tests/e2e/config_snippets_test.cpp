// Every snippet of a host's configuration that the hosting guide or examples/ gives a sysop to copy,
// read by a parser of its format: HJSON (ENiGMA's menus) by the hjson package of the npm registry,
// INI (Magicka's doors.ini) by Python's configparser in its strict mode, shell by sh -n, and
// Magicka's menu items by their three keywords. Each of the guide's code blocks names its format
// after its fence; a block that names none, or one these tests do not know, fails.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct CodeBlock {
    std::string format;  // what follows the opening fence
    std::string text;    // its lines, less the fence's indent
    int line = 0;        // of the opening fence, from 1
};

// The fenced code blocks of a Markdown text, in order; a fence left open is a block to the end.
std::vector<CodeBlock> FencedBlocks(const std::string& markdown) {
    std::vector<CodeBlock> blocks;
    std::istringstream lines(markdown);
    std::string line;
    std::regex fence("^( *)```([A-Za-z0-9_-]*)\\s*$");
    std::optional<CodeBlock> open;
    std::size_t indent = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch found;
        bool isFence = std::regex_match(line, found, fence);
        if (open && isFence && found[2].length() == 0) {
            blocks.push_back(*open);
            open.reset();
        } else if (open) {
            open->text += (line.size() >= indent ? line.substr(indent) : std::string()) + "\n";
        } else if (isFence) {
            open = CodeBlock{found[2], "", number};
            indent = found[1].length();
        }
    }
    if (open) blocks.push_back(*open);
    return blocks;
}

struct Checked {
    int status = -1;
    std::string output;
};

// Runs `command` with `input` on its standard input; its exit status and what it printed.
Checked RunWithInput(const std::string& command, const std::string& input) {
    TemporaryDirectory folder;
    folder.write("input", input);
    std::string line = command + " < '" + (folder / "input").string() + "' 2>&1";
    Checked checked;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return {-1, "cannot run " + line};
    char piece[4096];
    while (std::size_t got = std::fread(piece, 1, sizeof piece, pipe)) checked.output.append(piece, got);
    int status = ::pclose(pipe);
    checked.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return checked;
}

std::string ChecksFolder() { return DOOR_SNIPPET_CHECKS; }

// make check installs the hjson package into BUILD/npm (tests/npm/package.json).
Checked ParsedAsHjson(const std::string& text) {
    if (!fs::exists(fs::path(DOOR_NODE_MODULES) / "hjson"))
        return {-1, std::string("the hjson package is not in ") + DOOR_NODE_MODULES + ": make check installs it"};
    return RunWithInput(std::string("NODE_PATH='") + DOOR_NODE_MODULES + "' node '" + ChecksFolder() + "/hjson_check.js' -", text);
}

Checked ParsedAsIni(const std::string& text) {
    return RunWithInput("/usr/bin/python3 '" + ChecksFolder() + "/ini_check.py' -", text);
}

Checked ParsedAsShell(const std::string& text) { return RunWithInput("/bin/sh -n", text); }

// A Magicka menu item: HOTKEY and one key, COMMAND and a command's name, DATA and its argument, in
// that order; a menu file is a list of them.
Checked ParsedAsMagickaMenuItems(const std::string& text) {
    static const std::vector<std::regex> item = {std::regex("HOTKEY [!-~]"), std::regex("COMMAND [A-Z][A-Z0-9_]*"),
                                                 std::regex("DATA \\S.*")};
    std::istringstream lines(text);
    std::string line;
    std::size_t next = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty()) continue;
        if (!std::regex_match(line, item[next]))
            return {1, "line " + std::to_string(number) + " \"" + line + "\" is not a menu item's line " + std::to_string(next + 1)};
        next = (next + 1) % item.size();
    }
    if (next != 0) return {1, "the last menu item is not whole"};
    return {0, ""};
}

const std::vector<std::string> kUnparsedFormats = {"text"};  // a form typed into a host's menus, a command's output

Checked ParsedAs(const std::string& format, const std::string& text) {
    if (format == "hjson") return ParsedAsHjson(text);
    if (format == "ini") return ParsedAsIni(text);
    if (format == "sh") return ParsedAsShell(text);
    if (format == "mnu") return ParsedAsMagickaMenuItems(text);
    return {1, "no parser for the format \"" + format + "\""};
}

bool IsKnownFormat(const std::string& format) {
    return format == "hjson" || format == "ini" || format == "sh" || format == "mnu" ||
           std::find(kUnparsedFormats.begin(), kUnparsedFormats.end(), format) != kUnparsedFormats.end();
}

TEST(ConfigurationSnippets, EveryCodeBlockOfTheGuideParsesInTheFormatItNames) {
    std::string guide = ReadWholeFile(DOOR_HOSTING_GUIDE);
    std::vector<CodeBlock> blocks = FencedBlocks(guide);
    ASSERT_FALSE(blocks.empty()) << "no code block in " << DOOR_HOSTING_GUIDE;
    for (const CodeBlock& block : blocks) {
        SCOPED_TRACE(std::string(DOOR_HOSTING_GUIDE) + ":" + std::to_string(block.line) + " (" + block.format + ")");
        ASSERT_TRUE(IsKnownFormat(block.format))
            << "the block names no format these tests know (hjson, ini, mnu, sh, text):\n" << block.text;
        if (std::find(kUnparsedFormats.begin(), kUnparsedFormats.end(), block.format) != kUnparsedFormats.end()) continue;
        Checked checked = ParsedAs(block.format, block.text);
        EXPECT_EQ(checked.status, 0) << checked.output << "\n" << block.text;
    }
    // The ENiGMA entry and its doors-menu command, Magicka's doors.ini section and menu item at least.
    for (const char* format : {"hjson", "ini", "mnu"})
        EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const CodeBlock& block) { return block.format == format; }))
            << "no " << format << " snippet in the guide";
}

// The guide's ENiGMA lines as ENiGMA's own reader takes them: an unquoted value runs to the end of
// its line, so on one line it swallows the closing brace.
TEST(ConfigurationSnippets, TheHjsonCheckTakesTheQuotedActionAndRefusesTheUnquotedOneOnOneLine) {
    EXPECT_NE(ParsedAsHjson("{ value: { command: \"NV\" } action: @menu:doorNorvika }\n").status, 0);
    Checked quoted = ParsedAsHjson("{ value: { command: \"NV\" } action: \"@menu:doorNorvika\" }\n");
    EXPECT_EQ(quoted.status, 0) << quoted.output;
    EXPECT_NE(quoted.output.find("\"action\":\"@menu:doorNorvika\""), std::string::npos) << quoted.output;
    Checked split = ParsedAsHjson("{\n    value: { command: \"NV\" }\n    action: @menu:doorNorvika\n}\n");
    EXPECT_NE(split.output.find("\"action\":\"@menu:doorNorvika\""), std::string::npos) << split.output;
}

TEST(ConfigurationSnippets, TheExamplesEnigmaMenuFileParsesAndItsDoorsMenuLeadsToTheDoor) {
    Checked menu = ParsedAsHjson(ReadWholeFile(std::string(DOOR_EXAMPLES_DIR) + "/enigma/menu.hjson"));
    ASSERT_EQ(menu.status, 0) << menu.output;
    EXPECT_NE(menu.output.find("{\"value\":{\"command\":\"NV\"},\"action\":\"@menu:doorNorvika\"}"), std::string::npos)
        << menu.output;
    EXPECT_NE(menu.output.find("\"args\":[\"{node}\",\"{dropFilePath}\"]"), std::string::npos) << menu.output;
}

// The doors.ini sections the scripts' opening comments give (lines "#   [Section]" and the
// "#   key = value" lines after them).
TEST(ConfigurationSnippets, TheDoorsIniSectionsOfTheScriptsCommentsParse) {
    std::set<std::string> withSections;
    for (const auto& host : fs::directory_iterator(DOOR_EXAMPLES_DIR)) {
        if (!host.is_directory()) continue;
        for (const auto& script : fs::directory_iterator(host.path())) {
            if (script.path().extension() != ".sh") continue;
            std::istringstream lines(ReadWholeFile(script.path()));
            std::string line;
            std::string section;
            auto check = [&] {
                if (section.empty()) return;
                SCOPED_TRACE(script.path().string());
                Checked checked = ParsedAsIni(section);
                EXPECT_EQ(checked.status, 0) << checked.output << "\n" << section;
                withSections.insert(host.path().filename().string() + "/" + script.path().filename().string());
                section.clear();
            };
            while (std::getline(lines, line)) {
                bool snippetLine = line.starts_with("#   ");
                if (snippetLine && line.size() > 4 && line[4] == '[') {
                    check();
                    section = line.substr(4) + "\n";
                } else if (snippetLine && !section.empty()) {
                    section += line.substr(4) + "\n";
                } else {
                    check();
                }
            }
            check();
        }
    }
    for (const char* script : {"magicka/norvika.sh", "magicka/norvika-socket.sh"})
        EXPECT_TRUE(withSections.contains(script)) << script << " gives no doors.ini section";
}

}  // namespace
}  // namespace e2e
