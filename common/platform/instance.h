// SPDX-License-Identifier: GPL-3.0-or-later
// The local socket by which a later start reaches the running Kestrune: a
// Unix stream socket in the user's runtime folder. Only connections of the
// same user count, on both sides. The caller watches the descriptors (the
// launcher with its event loop). On Windows a named event of the user's
// session takes its place: a later start sets it, and the running Kestrune
// waits on it.
#pragma once

#include <string>

namespace kr::platform {

#ifdef _WIN32

// The event named name in the user's session, made for this run to wait on
// (it resets itself once waited for); nullptr when a running one holds the
// name (it has then been asked to show, as AskToShow asks) or the system
// refuses.
void* ListenForShow(const std::string& name);

// Releases the event of ListenForShow.
void StopListeningForShow(void* event);

// Sets the event of the Kestrune listening under name: true when one is there.
bool AskToShow(const std::string& name);

#else

// A socket listening at path, handed to no program Kestrune starts. A socket
// left there by a Kestrune that ended without removing it (nobody answers)
// is replaced. -1 when the path is taken by a running one (which has then
// been asked to show, as AskToShow asks) or the system refuses.
int ListenAt(const std::string& path);

// Closes the listening socket and removes its path.
void StopListening(int listening, const std::string& path);

// Asks the Kestrune listening at path to come to the front: true when one of
// this user took the request.
bool AskToShow(const std::string& path);

// The next connection waiting at the listening socket, non-blocking, when it
// comes from this user; -1 otherwise (a connection of another user is closed).
int AcceptFromSameUser(int listening);

// What a connection from AcceptFromSameUser has sent.
enum class Request {
    NotYet,  // nothing to read yet: ask again when it can be read
    Show,    // come to the front
    Other,   // anything else, or the other end hung up
};

// Reads the connection's one short request. Closes it unless NotYet.
Request ReadRequest(int connection);

#endif

}  // namespace kr::platform
