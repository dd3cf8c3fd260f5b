#pragma once
// The hosts' door scripts of examples/ as the tests find them: in the source tree, or where a package
// installs them (NORVIKA_HOSTS_UNDER_TEST names that folder, as the package check sets it).
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

// The folder of every host's folder.
std::string HostsFolder();
// One file of a host's folder, such as Script("wwiv", "norvika.sh").
std::string HostFile(const std::string& host, const std::string& name);

// A running process's environment, read from /proc; empty when it cannot be read.
std::map<std::string, std::string> ProcessEnvironment(pid_t pid);

// The door entry of ENiGMA's menus in a menu file: its command and arguments, and whether the doors
// menu has a command that leads to it.
struct EnigmaDoorEntry {
    std::string command;
    std::vector<std::string> arguments;
    bool reachedFromDoorsMenu = false;
};
EnigmaDoorEntry ReadEnigmaDoorEntry(const std::string& menuText, const std::string& entryName);

// The arguments as ENiGMA fills them in for a call on `node` with the drop file at `dropFilePath`.
std::vector<std::string> FilledInAsEnigmaDoes(const std::vector<std::string>& arguments, const std::string& node,
                                              const std::string& dropFilePath);

}  // namespace e2e
