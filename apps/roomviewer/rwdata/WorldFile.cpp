/*
 * Turns a world file's text into editable lists and back. Parse cuts the room section into Room
 * records and the creature section into den lines and lineage lines, and keeps everything after
 * the creature section as a raw trailer. ToText rebuilds the text from those lists, writing all
 * den lines before all lineage lines. Read or Parse must run first, because Write only writes once
 * a parse has set valid. Comment lines and empty lines of the creature section are skipped and are
 * not written back.
 */
#include "apps/roomviewer/rwdata/WorldFile.h"

#include <algorithm>

#include "apps/roomviewer/rwdata/Text.h"
#include "core/Split.h"

namespace vrn {

namespace {

constexpr std::string_view kLineage = "LINEAGE";

// Takes at most three ':'-separated pieces: "A_01 : A_02, A_03 : X" gives name "A_01", connections
// "A_02" and "A_03", and attribute " X" with its leading blank, which ToText relies on when it
// appends the attribute after ":".
WorldFile::Room ParseRoomLine(std::string_view line) {
    WorldFile::Room room;
    orv::SplitCursor pieces(line, ':');
    std::string_view piece;
    for (int n = 0; n < 3 && pieces.Next(piece); ++n) {
        if (n == 0) {
            room.name = orv::RemoveBlanks(piece);
        } else if (n == 1) {
            orv::SplitCursor names(piece, ',');
            std::string_view connection;
            while (names.Next(connection)) room.connections.push_back(orv::RemoveBlanks(connection));
        } else {
            room.attribute = piece;
        }
    }
    return room;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Parses a creature line into `result`; true for a lineage line, false for a den line.
bool ParseCreatureLine(std::string_view line, WorldFile::CreatureLine& result) {
    orv::SplitCursor pieces(line, ':');
    std::string_view first;
    pieces.Next(first);
    const std::string compact = orv::RemoveBlanks(first);
    // A line is a lineage when its first piece, with blanks removed, ends in LINEAGE; the prefix
    // keeps that piece as written, so its spacing comes back unchanged.
    const bool lineage = first.size() >= kLineage.size() && compact.size() >= kLineage.size() &&
                         std::string_view(compact).substr(compact.size() - kLineage.size()) == kLineage;
    if (lineage) {
        result.prefix = std::string(first) + ": ";
        std::string_view piece;
        if (pieces.Next(piece)) result.name = orv::RemoveBlanks(piece);
        // A missing third piece leaves denIndex at -1, and an unreadable one gives 0 with a
        // notice.
        if (pieces.Next(piece) && !ReadInt(piece, result.denIndex)) {
            Notice("Failed to parse LINEAGE den index to integer.  defaulting to 0");
            result.denIndex = 0;
        }
    } else {
        result.name = TrimTrailingBlanks(first);
        result.prefix = result.name + " : ";
    }

    orv::SplitCursor entries(pieces.Rest(), ',');
    std::string_view text;
    // den lives across the loop, so on a den line an entry without '-' takes the previous number:
    // "2-Fly, Bat" gives (2, Fly) and (2, Bat). Lineage entries keep their dashes, so "Fly-0.5"
    // stays whole with den -1.
    int32_t den = -1;
    while (entries.Next(text)) {
        if (text.empty()) continue;
        if (text.front() == ' ') text.remove_prefix(1);
        const size_t dash = text.find('-');
        if (!lineage && dash != std::string_view::npos) {
            if (!ReadInt(text.substr(0, dash), den)) {
                Notice("Failed to parse non-lineage den index. defaulting to 0");
                den = 0;
            }
            text = text.substr(dash + 1);
        }
        result.entries.push_back({den, std::string(text)});
    }
    return lineage;
}

std::string JoinEntries(const WorldFile::CreatureLine& line, bool withDens) {
    std::string text;
    for (const auto& entry : line.entries) {
        if (!text.empty()) text += ", ";
        // An entry read without a den number is written without one, so it reads back the same.
        if (withDens && entry.den != -1) text += std::to_string(entry.den) + "-";
        text += entry.creature;
    }
    return text;
}

}  // namespace

void WorldFile::Read(const std::filesystem::path& path) {
    std::string text;
    // On a missing file nothing is parsed and valid keeps its value, so Write refuses a file that
    // was never read.
    if (!ReadGameFile(path, false, text)) {
        PrintLine("FAILED TO FIND WORLD FILE");
        return;
    }
    Parse(text);
}

void WorldFile::Parse(std::string_view text) {
    // Room section: from just after the first "ROOMS" and its line break to "END ROOMS".
    const size_t roomsAt = text.find("ROOMS");
    if (roomsAt == std::string_view::npos) {
        Notice("World file has no ROOMS section");
    } else {
        // The +6 steps over "ROOMS" and one line-break byte. The first match is used, and only an
        // exact "END ROOMS" line ends the section; without one, every remaining line becomes a
        // room.
        orv::SplitCursor lines(text.substr(std::min(roomsAt + 6, text.size())), '\n');
        std::string_view line;
        while (lines.Next(line) && line != "END ROOMS") rooms.push_back(ParseRoomLine(line));
    }

    PrintLine("Getting Creatures\n\n\n");

    // Creature section: up to the line after "END CREATURES"; what follows is the trailer.
    const size_t creaturesAt = text.find("CREATURES");
    size_t position = 0;
    if (creaturesAt != std::string_view::npos) {
        const size_t start = std::min(creaturesAt + 10, text.size());
        orv::SplitCursor lines(text.substr(start), '\n');
        std::string_view line;
        bool ended = false;
        while (lines.Next(line)) {
            // The break comes one Next after END CREATURES, so the line that follows is consumed
            // too and the trailer begins after it; ToText writes that line back as the empty line
            // of "END CREATURES\n\n".
            if (ended) break;
            if (line.empty() || (line.size() >= 2 && line.substr(0, 2) == "//")) continue;
            if (line == "END CREATURES") {
                ended = true;
                continue;
            }
            CreatureLine parsed;
            (ParseCreatureLine(line, parsed) ? lineages : dens).push_back(std::move(parsed));
        }
        position = start + lines.Position();
    }
    // Without a CREATURES word, position stays 0 and the trailer is the whole text; valid is set
    // either way.
    trailer = std::string(text.substr(std::min(position, text.size())));
    valid = true;
}

std::string WorldFile::ToText() const {
    std::string text = "ROOMS\n";
    for (const Room& room : rooms) {
        text += room.name;
        if (!room.connections.empty()) {
            text += " : ";
            for (size_t i = 0; i < room.connections.size(); ++i) text += (i ? ", " : "") + room.connections[i];
        }
        // Without connections the empty connection field is kept ("name :: attribute") so the
        // attribute does not read back as a connection.
        if (!room.attribute.empty()) text += (room.connections.empty() ? " ::" : " :") + room.attribute;
        text += "\n";
    }
    text += "END ROOMS\n\nCREATURES\n";
    for (const CreatureLine& line : dens) text += line.prefix + JoinEntries(line, true) + "\n";
    // Lineage lines are rebuilt from their parts: "LINEAGE : A_01 : 3 : Fly-0.5" reads as prefix
    // "LINEAGE : ", name "A_01", denIndex 3 and entry Fly-0.5, and writes back the same.
    for (const CreatureLine& line : lineages)
        text += line.prefix + line.name + " : " + std::to_string(line.denIndex) + " : " + JoinEntries(line, false) + "\n";
    return text + "END CREATURES\n\n" + trailer;
}

void WorldFile::Write(const std::filesystem::path& path) const {
    if (!valid) {
        PrintLine("FAILED TO WRITE WORLD FILE");
        return;
    }
    // WriteGameFile prints its own failure notice; its result is not passed on.
    WriteGameFile(path, ToText());
}

}  // namespace vrn
