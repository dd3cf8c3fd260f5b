// Which two entries are one board, and the telnet address a sysop writes in the notes.
#include <gtest/gtest.h>

#include "directory/same_board.h"
#include "directory/telnet_address.h"
#include "directory_fixtures.h"

namespace {

using directory::SameBy;

// Sets just the three fields these tests compare by; the rest of the entry stays as a default
// DirectoryEntry has it.
directory::DirectoryEntry EntryOf(const std::string& name, const std::string& phone, const std::string& notes) {
    directory::DirectoryEntry entry;
    directory::SetField(entry, directory::Field::bbsName, name);
    directory::SetField(entry, directory::Field::phoneNumber, phone);
    directory::SetField(entry, directory::Field::notes, notes);
    return entry;
}

TEST(TelnetAddress, IsFoundInTheNotesAsSysopsWriteIt) {
    struct Case {
        std::string notes;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"telnet harbor.example.org", "harbor.example.org"},
        {"Telnet: BBS.Example.ORG:2323, 24 hours", "bbs.example.org:2323"},
        {"telnet://localhost:23", "localhost:23"},
        {"TELNET://bbs.example.org/", "bbs.example.org"},
        {"on 192.0.2.7:2323 nightly", "192.0.2.7:2323"},
        {"call us at harbor.example.org.", "harbor.example.org"},
        {"no address here", std::nullopt},
        {"version 2.0 of the software", std::nullopt},
        {"write to sysop@harbor.example.org", std::nullopt},
        {"see http://www.example.org/boards", std::nullopt},
        {"e.g. fidonet 1:234/5", std::nullopt},
        {"999.0.2.7 is no address", std::nullopt},
        {"bbs.example.org:99999", "bbs.example.org"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(directory::TelnetAddressIn(c.notes), c.address) << c.notes;
}

// A user written before the host after "telnet://" is no part of the address: the host and port
// after the "@" are, and the user is kept apart, without a password, for a link to carry.
TEST(TelnetAddress, AUserBeforeTheHostIsKeptApartFromTheAddress) {
    struct Case {
        std::string notes;
        std::optional<std::string> address;
        std::optional<std::string> user;
        std::string written;  // the stretch of the notes the address takes
    };
    const Case cases[] = {
        {"telnet://user@f.org:2323", "f.org:2323", "user", "telnet://user@f.org:2323"},
        {"Call telnet://Guest@BBS.Example.org today", "bbs.example.org", "Guest", "telnet://Guest@BBS.Example.org"},
        {"TELNET://new_user.1~x@192.0.2.7:23, nightly", "192.0.2.7:23", "new_user.1~x", "TELNET://new_user.1~x@192.0.2.7:23"},
        {"telnet://guest:secret@f.org", "f.org", "guest", "telnet://guest:secret@f.org"},
        {"telnet://@f.org:2323", "f.org:2323", std::nullopt, "telnet://@f.org:2323"},
        {"telnet://localhost", "localhost", std::nullopt, "telnet://localhost"},
        {"telnet://f.org:2323 (user guest)", "f.org:2323", std::nullopt, "telnet://f.org:2323"},
        {"telnet://user@", std::nullopt, std::nullopt, ""},
        {"telnet://us<er@f.org", "us", std::nullopt, "telnet://us"},  // no user of those characters
        {"mail jane@f.org", std::nullopt, std::nullopt, ""},           // an e-mail address is none
    };
    for (const Case& c : cases) {
        std::optional<directory::TelnetAddressFound> found = directory::FindTelnetAddress(c.notes);
        EXPECT_EQ(directory::TelnetAddressIn(c.notes), c.address) << c.notes;
        ASSERT_EQ(found.has_value(), c.address.has_value()) << c.notes;
        if (!found) continue;
        EXPECT_EQ(found->address, *c.address) << c.notes;
        EXPECT_EQ(found->user, c.user) << c.notes;
        EXPECT_EQ(c.notes.substr(found->at, found->length), c.written) << c.notes;
    }
}

TEST(SameBoard, IsTheSameNameIgnoringCaseAndBlanksOrTheSamePhoneNumberOrTelnetAddress) {
    struct Case {
        directory::DirectoryEntry a, b;
        std::optional<SameBy> same;
    };
    const Case cases[] = {
        {EntryOf("Harbor Lights", "212-555-0147", ""), EntryOf("harbor  LIGHTS", "", ""), SameBy::name},
        {EntryOf("HarborLights", "", ""), EntryOf(" Harbor Lights", "", ""), SameBy::name},
        {EntryOf("Harbor", "212-555-0147", ""), EntryOf("Other", "(212)5550147", ""), SameBy::phoneNumber},
        {EntryOf("Harbor", "", "telnet harbor.example.org"), EntryOf("Other", "", "telnet://HARBOR.example.org:23"),
         SameBy::telnetAddress},
        {EntryOf("Harbor", "", "harbor.example.org:2323"), EntryOf("Other", "", "harbor.example.org"), std::nullopt},
        {EntryOf("Harbor", "", "telnet://guest@harbor.example.org:2323"), EntryOf("Other", "", "harbor.example.org:2323"),
         SameBy::telnetAddress},
        {EntryOf("Harbor", "212-555-0147", ""), EntryOf("Other", "212-555-0148", ""), std::nullopt},
        {EntryOf("", "", ""), EntryOf("", "", ""), std::nullopt},  // nothing to tell them by
        {EntryOf("A", "--", "no address"), EntryOf("B", "--", "no address"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directory::SameBoard(c.a, c.b), c.same) << c.a.field(directory::Field::bbsName) << " / "
                                                          << c.b.field(directory::Field::bbsName);
}

}  // namespace
