// SPDX-License-Identifier: GPL-3.0-or-later
// The server browser's lists in the settings tree: the favourite servers and
// the QuakeWorld masters the player keeps, under ServerListsKeyPath, one
// address a value ("Favourite1", "Favourite2", ...; "Master1", ...). Until
// the player changes the masters, the default ones are used.
#pragma once

#include <string>
#include <vector>

namespace kr::servers {

// Masters of today's QuakeWorld, asked only when the server browser opens.
std::vector<std::string> DefaultMasters();

std::vector<std::string> ReadFavourites();
std::vector<std::string> ReadMasters();
// Each replaces the stored list as one unit of the store; throws kr::Error
// saying what was not saved when the store did not keep it.
void WriteFavourites(const std::vector<std::string>& addresses);
void WriteMasters(const std::vector<std::string>& addresses);
// Forgets the player's masters: the default ones are used again.
void ResetMasters();

// The list with address added at its end, unless the list has it already
// (compared as typed addresses, the host without regard to letter case).
std::vector<std::string> WithAddress(std::vector<std::string> list, const std::string& address);
// The list without address.
std::vector<std::string> WithoutAddress(std::vector<std::string> list, const std::string& address);

// The addresses of a text the player typed: separated by blanks, commas or
// line breaks. Words that are no address are given in refused.
std::vector<std::string> AddressesOfText(const std::string& text, std::vector<std::string>* refused = nullptr);

}  // namespace kr::servers
