// SPDX-License-Identifier: GPL-3.0-or-later
// The local socket by which a later start reaches the running Kestrune: a
// Unix stream socket in the user's runtime folder. Only connections of the
// same user count, on both sides. The caller watches the descriptors (the
// launcher with its event loop). On Windows a named event of the user's
// session holds the name, and a hidden window of that name takes a later
// start's request (WM_COPYDATA).
//
// A request asks the running Kestrune to come to the front and, when it
// names one, to install a file: "show\n", then the file's absolute path, if
// any, to the end. A Kestrune that knew only "show\n" reads those five bytes
// and comes to the front.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kr::platform {

// The longest request taken: a path and then some.
constexpr std::size_t MaxRequestBytes = 64 * 1024;

// The request that asks to come to the front and to install pack (none when
// empty).
std::string ShowRequest(const std::string& pack);

// The file a request asks to install ("" for none); nullopt when message is
// no request (another text, or longer than MaxRequestBytes).
std::optional<std::string> PackOfRequest(std::string_view message);

// What asking the running Kestrune came to.
enum class Asked {
    Nobody,     // none runs under the name
    ShownOnly,  // one runs and was asked to come to the front, but the file did not reach it
    Handed,     // one runs and took the request, the file too
};

#ifdef _WIN32

// The event named name in the user's session, made for this run (it resets
// itself once waited for; a Kestrune that knew only the event sets it to ask
// for the front), and the hidden window of that name, which passes each
// request's file ("" for none) to heard while the message loop runs. nullptr
// when a running one holds the name (it has then been asked to show, as
// AskToShow asks) or the system refuses.
void* ListenForShow(const std::string& name, std::function<void(const std::string& pack)> heard);

// The event of a listener of ListenForShow, to wait on.
void* ShowEvent(void* listener);

// Releases the event and the window of ListenForShow.
void StopListeningForShow(void* listener);

// Hands the request for pack to the Kestrune listening under name, through
// its window (or, without one, sets its event: ShownOnly).
Asked AskToShow(const std::string& name, const std::string& pack = {});

#else

// A socket listening at path, handed to no program Kestrune starts. A socket
// left there by a Kestrune that ended without removing it (nobody answers)
// is replaced. -1 when the path is taken by a running one (which has then
// been asked to show, as AskToShow asks) or the system refuses.
int ListenAt(const std::string& path);

// Closes the listening socket and removes its path.
void StopListening(int listening, const std::string& path);

// Asks the Kestrune listening at path to come to the front and to install
// pack: Handed when one of this user took the whole request.
Asked AskToShow(const std::string& path, const std::string& pack = {});

// The next connection waiting at the listening socket, non-blocking, when it
// comes from this user; -1 otherwise (a connection of another user is closed).
int AcceptFromSameUser(int listening);

// What a connection from AcceptFromSameUser has sent.
enum class Request {
    NotYet,  // the request is not whole yet: ask again when more can be read
    Show,    // come to the front (and install the file that received now holds)
    Other,   // anything else, a request too long, or a failed read
};

// Reads what the connection has sent into received, which holds what earlier
// calls read: a request is whole when the other end hangs up. Closes the
// connection unless NotYet; on Show, received is the request's file ("" for
// none).
Request ReadRequest(int connection, std::string& received);

#endif

}  // namespace kr::platform
