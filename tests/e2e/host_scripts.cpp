/*
 * Finds the hosts' example files, reads a process's environment and picks one door entry out of an
 * ENiGMA menu file. The menu is not fully parsed: comments are removed, nested blocks are cut out
 * by counting braces, and regular expressions take the values from the innermost block. The
 * arguments found that way can then be filled in with a call's node and drop file.
 */
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "e2e/host_scripts.h"
#include "e2e/temporary_directory.h"

namespace e2e {

std::string HostsFolder() {
    const char* packaged = std::getenv("NORVIKA_HOSTS_UNDER_TEST");
    // A variable that is set but empty counts as unset.
    return packaged && *packaged ? std::string(packaged) : std::string(DOOR_EXAMPLES_DIR);
}

std::string HostFile(const std::string& host, const std::string& name) { return HostsFolder() + "/" + host + "/" + name; }

std::map<std::string, std::string> ProcessEnvironment(pid_t pid) {
    std::map<std::string, std::string> variables;
    std::string text = ReadWholeFile("/proc/" + std::to_string(pid) + "/environ");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        std::size_t equals = entry.find('=');
        // Splits at the first equals sign, so a value may hold more of them: A=b=c gives A the
        // value b=c.
        if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        start = end + 1;
    }
    return variables;
}

namespace {

// The text of the block that opens with `name: {`, up to its matching brace; empty without one.
std::string Block(const std::string& text, const std::string& name) {
    std::smatch found;
    // The character before the name must not belong to a word, so "menus" does not match inside
    // "submenus". The name goes into the pattern as it is, so regex characters in it keep their
    // special meaning.
    if (!std::regex_search(text, found, std::regex("(^|[^A-Za-z0-9_])" + name + "\\s*:\\s*\\{"))) return {};
    // The match ends with the opening brace, so its last character is where counting starts.
    std::size_t open = found.position(0) + found.length(0) - 1;
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        // Braces inside quotes count too; a balanced "{node}" raises the depth and lowers it
        // again.
        if (text[i] == '}' && --depth == 0) return text.substr(open, i - open + 1);
    }
    return {};
}

// The text without its // comments.
std::string WithoutComments(const std::string& text) { return std::regex_replace(text, std::regex("//[^\n]*"), ""); }

}  // namespace

EnigmaDoorEntry ReadEnigmaDoorEntry(const std::string& menuText, const std::string& entryName) {
    EnigmaDoorEntry entry;
    std::string menus = Block(WithoutComments(menuText), "menus");
    // A missing block comes back empty and the searches in it find nothing, so an unknown entry
    // keeps its defaults.
    std::string config = Block(Block(menus, entryName), "config");
    std::smatch found;
    if (std::regex_search(config, found, std::regex("(^|\\s)cmd\\s*:\\s*(\\S+)"))) entry.command = found[2];
    if (std::regex_search(config, found, std::regex("(^|\\s)args\\s*:\\s*\\[([^\\]]*)\\]"))) {
        std::string list = found[2];
        std::regex quoted("\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted); it != std::sregex_iterator(); ++it)
            entry.arguments.push_back((*it)[1]);
    }
    std::string doorsMenu = Block(menus, "doorsMainMenu");
    // The action must directly follow a closed command block, and \b stops a longer menu name from
    // matching.
    entry.reachedFromDoorsMenu =
        std::regex_search(doorsMenu, std::regex("command\\s*:\\s*\"[A-Z0-9]+\"\\s*\\}\\s*action\\s*:\\s*@menu:" + entryName + "\\b"));
    return entry;
}

std::vector<std::string> FilledInAsEnigmaDoes(const std::vector<std::string>& arguments, const std::string& node,
                                              const std::string& dropFilePath) {
    const std::map<std::string, std::string> values = {
        {"{node}", node},
        {"{dropFilePath}", dropFilePath},
        {"{dropFile}", std::filesystem::path(dropFilePath).filename().string()},
    };
    std::vector<std::string> filled;
    for (const std::string& argument : arguments) {
        std::string text;
        std::size_t at = 0;
        while (at < argument.size()) {
            std::size_t open = argument.find('{', at);
            // Without an opening brace this is npos as well, so one test below covers both cases
            // and copies the rest unchanged.
            std::size_t close = open == std::string::npos ? open : argument.find('}', open);
            if (close == std::string::npos) {
                text += argument.substr(at);
                break;
            }
            std::string name = argument.substr(open, close - open + 1);
            auto value = values.find(name);
            // An unknown placeholder stays as written. With node 3, "n{node}-{x}" becomes
            // "n3-{x}". Inserted values are not searched again.
            text += argument.substr(at, open - at) + (value == values.end() ? name : value->second);
            at = close + 1;
        }
        filled.push_back(text);
    }
    return filled;
}

}  // namespace e2e
