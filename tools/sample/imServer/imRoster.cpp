// The messaging service's members, their sign-on, presence and messages.
#include "imRoster.h"

#include "game/net/accKit.h"

#include <cstdio>

namespace {

constexpr const char* GroupName = "Buddies";

// Only queues the encoded line; the owner of the outbox sends it after the records are handled.
void post(ImRoster::Outbox& out, int connection, const ImRoster::Fields& fields) {
    out.emplace_back(connection, ImServiceLines::encode(fields));
}

} // namespace

ImRoster::ImRoster(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // A list such as "a,,b" yields an empty name, which must not become a member because
        // nameOf() uses "" for nobody.
        if (!name.empty()) {
            member(name);
        }
    }
}

void ImRoster::receive(int connection, const Fields& record, Outbox& out) {
    // The fields are indexed straight after the kind test, so isKind() has to accept only records
    // with enough fields.
    if (ImServiceLines::isKind(record, ImServiceLines::SignOn)) {
        signOn(connection, record[1], record[2], out);
    } else if (ImServiceLines::isKind(record, ImServiceLines::SignOff)) {
        signOff(connection, out);
    } else if (ImServiceLines::isKind(record, ImServiceLines::Im)) {
        sendIm(connection, record[1], record[2], out);
    } else if (ImServiceLines::isKind(record, ImServiceLines::Away)) {
        setAway(connection, record[1], out);
    } else {
        // The record is dropped but the connection stays open.
        std::printf("sampleImServer: dropped a bad record from connection %d\n", connection);
    }
}

void ImRoster::closed(int connection, Outbox& out) {
    const std::string name = nameOf(connection);
    if (name.empty()) {
        return;
    }
    // Cleared before tellOthers(), which reads the state from the member and would otherwise still
    // report it as online. The same order holds in signOff().
    mMembers[name].connection = -1;
    std::printf("sampleImServer: %s left\n", name.c_str());
    tellOthers(name, out);
}

// A name already signed on elsewhere, a password other than the name's first, or a
// connection already signed on is refused with "state 0".
void ImRoster::signOn(int connection, const std::string& name, const std::string& password,
                      Outbox& out) {
    // Tested before member() is called, since that call would add the name to the roster.
    if (name.empty() || password.empty() || !nameOf(connection).empty()) {
        refuse(connection, name, out);
        return;
    }
    Member& signing = member(name);
    // The first sign-on sets the password, and it stays for the life of the roster. It is stored
    // before the comparison below, so a first sign-on passes it.
    if (signing.password.empty()) {
        signing.password = password;
    }
    if (signing.connection >= 0 || signing.password != password) {
        refuse(connection, name, out);
        return;
    }
    signing.connection = connection;
    signing.away = false;
    // The list follows the roster's order, not the map's sorted one, and includes members who are
    // offline.
    for (const std::string& buddy : mOrder) {
        if (buddy != name) {
            post(out, connection,
                 {ImServiceLines::Buddy.name, GroupName, buddy,
                  std::to_string(userState(mMembers[buddy]))});
        }
    }
    post(out, connection, {ImServiceLines::State.name, std::to_string(Acc::StateOnline)});
    std::printf("sampleImServer: %s signed on\n", name.c_str());
    tellOthers(name, out);
}

// Changes no member and leaves the connection open, so the client may try again.
void ImRoster::refuse(int connection, const std::string& name, Outbox& out) const {
    std::printf("sampleImServer: refused a sign-on as %s\n", name.c_str());
    post(out, connection, {ImServiceLines::State.name, std::to_string(Acc::StateOffline)});
}

// Unlike closed(), the connection lives on here, so it is told its new state and can sign on
// again.
void ImRoster::signOff(int connection, Outbox& out) {
    const std::string name = nameOf(connection);
    if (name.empty()) {
        return;
    }
    mMembers[name].connection = -1;
    post(out, connection, {ImServiceLines::State.name, std::to_string(Acc::StateOffline)});
    std::printf("sampleImServer: %s signed off\n", name.c_str());
    tellOthers(name, out);
}

void ImRoster::sendIm(int connection, const std::string& to, const std::string& text, Outbox& out) {
    // The sender's name comes from the connection, not from the record. An undelivered message is
    // only logged; the sender gets no reply.
    const std::string from = nameOf(connection);
    // Looked up with find(), because indexing the map would create a member for an unknown name.
    const auto recipient = mMembers.find(to);
    if (from.empty() || recipient == mMembers.end() || recipient->second.connection < 0) {
        std::printf("sampleImServer: a message to %s was not delivered\n", to.c_str());
        return;
    }
    post(out, recipient->second.connection, {ImServiceLines::Im.name, from, text});
    std::printf("sampleImServer: %s sent %s a message\n", from.c_str(), to.c_str());
}

void ImRoster::setAway(int connection, const std::string& text, Outbox& out) {
    const std::string name = nameOf(connection);
    if (name.empty()) {
        return;
    }
    // An empty text means the member is back. Only the flag is kept; the text is not passed on.
    mMembers[name].away = !text.empty();
    tellOthers(name, out);
}

void ImRoster::tellOthers(const std::string& name, Outbox& out) const {
    // at() throws for an unknown name, so callers pass a name that is already a member.
    const std::string state = std::to_string(userState(mMembers.at(name)));
    for (const auto& other : mMembers) {
        if (other.first != name && other.second.connection >= 0) {
            post(out, other.second.connection, {ImServiceLines::User.name, name, state});
        }
    }
}

int ImRoster::userState(const Member& member) const {
    // Offline is tested first because the away flag outlives a sign-off and is cleared only at the
    // next sign-on.
    if (member.connection < 0) {
        return Acc::UserStateOffline;
    }
    return member.away ? Acc::UserStateAway : Acc::UserStateOnline;
}

std::string ImRoster::nameOf(int connection) const {
    for (const auto& entry : mMembers) {
        // Offline members hold -1, so the connection passed in must be a real one, or this would
        // return the first of them.
        if (entry.second.connection == connection) {
            return entry.first;
        }
    }
    return "";
}

ImRoster::Member& ImRoster::member(const std::string& name) {
    // The test has to come before the indexing, which inserts the name. Together they keep mOrder
    // free of duplicates and matched with mMembers. The returned reference stays valid as members
    // are added, since a map does not move its entries.
    if (mMembers.count(name) == 0) {
        mOrder.push_back(name);
    }
    return mMembers[name];
}
