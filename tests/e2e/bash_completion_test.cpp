// Completing the door's command line in bash: the commands and their options as the door's --help
// gives them, LOCAL and files, folders after --dir, the directory's entry numbers after --remove,
// and the nodes that --nodes lists after --attach and --watch.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Appending 166 blanks before cutting to 166 gives a record of exactly 166 bytes for a name of any
// length; a longer name loses its tail.
std::string Record(const std::string& name) { return (name + std::string(166, ' ')).substr(0, 166); }

// The replies bash offers for the words, the last one being completed, joined by blanks.
std::string Completions(const std::vector<std::string>& words, const fs::path& folder) {
    // The script sets by hand the variables bash fills in when Tab is pressed, then calls the
    // completion function directly. Single quotes keep an empty last word as an array element of
    // its own, but a word holding a single quote would end the quoting early.
    std::string script = "source '" + std::string(DOOR_BASH_COMPLETION) + "'\nCOMP_WORDS=(";
    for (const std::string& word : words) script += " '" + word + "'";
    // The index counts from zero, so door, --list and an empty word give 2. An empty list of words
    // must not be passed, as the unsigned size minus one would wrap around.
    script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\n_norvika_door\nprintf '%s\\n' \"${COMPREPLY[*]}\"\n";
    // The script gets a directory of its own so that complete.sh can't turn up among the file
    // names offered from the folder.
    TemporaryDirectory scripts;
    scripts.write("complete.sh", script);
    // Starting in the folder lets relative names resolve there. Skipping the startup files keeps
    // the user's own bash settings out, and merging stderr into the output makes a shell error
    // show up as a mismatch.
    std::string command = "cd '" + folder.string() + "' && bash --norc --noprofile '" +
                          (scripts / "complete.sh").string() + "' </dev/null 2>&1";
    std::FILE* shell = ::popen(command.c_str(), "r");
    // This can't be an empty string, since one case expects no replies and would then pass without
    // a shell.
    if (!shell) return "(no shell)";
    std::string replies;
    char piece[256];
    while (std::fgets(piece, sizeof piece, shell)) replies += piece;
    ::pclose(shell);
    // Only the newline that printf adds is dropped, so an empty COMPREPLY comes back as an empty
    // string.
    if (!replies.empty() && replies.back() == '\n') replies.pop_back();
    return replies;
}

TEST(BashCompletion, OffersWhatTheDoorTakesAtEachWord) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", Record("One") + Record("Two") + Record("Three"));
    folder.write("node1.cfg", "");
    fs::create_directory(folder / "doors");
    // A door whose --nodes lists two calls, under a header, as the real one lists them.
    folder.write("nodes-door", "#!/bin/sh\n[ \"$1\" = --nodes ] && printf 'NODE  PID  CALLER\\n 1  4242  Jane\\n 12  4243  Joe\\n'\n");
    fs::permissions(folder / "nodes-door", fs::perms::owner_all);
    const std::string door = DOOR_EXECUTABLE;
    const std::string nodesDoor = (folder / "nodes-door").string();
    struct Case {
        std::vector<std::string> words;
        std::string replies;
    };
    // Replies are compared as one string, so their order counts as well. In the last case the
    // typed 1 is a prefix of both 1 and 12, so both nodes are expected.
    const Case cases[] = {
        {{door, "--li"}, "--list"},
        {{door, "--re"}, "--remove"},
        {{door, "--ch"}, "--check"},
        {{door, "LO"}, "LOCAL"},
        {{door, "node"}, "node1.cfg nodes-door"},
        {{door, "--list", ""}, "--json --dir"},
        {{door, "--list", "--j"}, "--json"},
        {{door, "--check", "--"}, "--repair --keep --yes --dir"},
        {{door, "--check", "--repair", "--keep", ""}, "9"},
        {{door, "--check", "--repair", "--keep", "9", "--d"}, "--dir"},
        {{door, "--remove", ""}, "1 2 3"},
        {{door, "--remove", "2", "--"}, "--silent-for --yes --dir"},
        {{door, "--remove", "1", ""}, "1 2 3"},
        {{door, "--remove", "--dir", folder.path().string(), ""}, "1 2 3"},
        {{door, "--list", "--dir", "do"}, "doors"},
        {{door, "--export", "node"}, "node1.cfg nodes-door"},
        {{door, "--ed"}, "--edit"},
        {{door, "--edit", ""}, "1 2 3"},
        {{door, "--edit", "2", "no"}, "notes="},
        {{door, "--add", "s"}, "sysop="},
        {{door, "--import", "node"}, "node1.cfg nodes-door"},
        {{door, "--import", "x", "--"}, "--dry-run --dir"},
        {{door, "--export", "--html", "node"}, "node1.cfg nodes-door"},
        {{door, "--export", "--"}, "--html --title --syncterm --dir"},
        {{door, "--export", "--title", "Ho"}, ""},
        {{door, "--export", "--title", "Home", "node"}, "node1.cfg nodes-door"},
        {{door, "--export", "--syncterm", "node"}, "node1.cfg nodes-door"},
        {{door, "--probe", "--"}, "--timeout --parallel --quiet --dir"},
        {{door, "--probe", "--timeout", "1", "--d"}, "--dir"},
        {{door, "--remove", "--silent-for", ""}, "90d"},
        {{door, "--remove", "--silent-for", "90d", "--"}, "--silent-for --yes --dir"},
        {{door, "--test", "node"}, "node1.cfg nodes-door"},
        {{door, "--te"}, "--test"},
        {{nodesDoor, "--attach", ""}, "1 12"},
        {{nodesDoor, "--watch", "1"}, "1 12"},
    };
    for (const Case& c : cases) {
        std::string typed;
        // Word 0 is the path of the door and is left out of the failure message.
        for (std::size_t i = 1; i < c.words.size(); ++i) typed += " " + c.words[i];
        EXPECT_EQ(Completions(c.words, folder.path()), c.replies) << "completing \"" << typed << "\"";
    }
}

}  // namespace
}  // namespace e2e
