// How a failed comparison names the game's and the level tools' results: by name, not as the bytes that
// GoogleTest prints for a type it does not know. Found by GoogleTest through the type's namespace.
#pragma once

#include <ostream>

#include "file.h"
#include "generator.h"
#include "measures.h"
#include "play.h"
#include "screen.h"
#include "solver.h"

namespace printers {

// The name of value among names (one for each value from 0 up, or from -1 up with first), else its number.
inline void printNamed(int value, const char *const *names, int count, int first, std::ostream *os) {
    if (value >= first && value < first + count) {
        *os << names[value - first];
    } else {
        *os << "(unnamed " << value << ")";
    }
}

} // namespace printers

inline void PrintTo(LineEnd value, std::ostream *os) {
    static const char *const NAMES[] = {"LineEnd::System", "LineEnd::Feed", "LineEnd::ReturnFeed"};
    printers::printNamed((int)value, NAMES, 3, 0, os);
}
inline void PrintTo(ModeResult value, std::ostream *os) {
    static const char *const NAMES[] = {"ModeResult::Running", "ModeResult::Quit", "ModeResult::Menu"};
    printers::printNamed((int)value, NAMES, 3, -1, os);
}
inline void PrintTo(MenuChoice value, std::ostream *os) {
    static const char *const NAMES[] = {"MenuChoice::Running", "MenuChoice::Quit", "MenuChoice::Play",
                                        "MenuChoice::Edit"};
    printers::printNamed((int)value, NAMES, 4, -1, os);
}
inline void PrintTo(DialogResult value, std::ostream *os) {
    static const char *const NAMES[] = {"DialogResult::Running", "DialogResult::Quit", "DialogResult::Ok",
                                        "DialogResult::Cancel"};
    printers::printNamed((int)value, NAMES, 4, -1, os);
}
inline void PrintTo(OpenStep value, std::ostream *os) {
    static const char *const NAMES[] = {"OpenStep::Ready", "OpenStep::Ask", "OpenStep::Refused"};
    printers::printNamed((int)value, NAMES, 3, 0, os);
}

namespace play {
inline void PrintTo(Moved value, std::ostream *os) {
    static const char *const NAMES[] = {"Moved::Nothing", "Moved::Step", "Moved::Push", "Moved::Solved"};
    printers::printNamed((int)value, NAMES, 4, 0, os);
}
} // namespace play

namespace gen {
inline void PrintTo(Reject value, std::ostream *os) {
    *os << "Reject " << (int)value << " (" << rejectText(value) << ")";
}
} // namespace gen

namespace measure {
inline void PrintTo(Layout value, std::ostream *os) {
    static const char *const NAMES[] = {"Layout::Block", "Layout::Spread"};
    printers::printNamed((int)value, NAMES, 2, 0, os);
}
} // namespace measure

namespace solver {
inline void PrintTo(Outcome value, std::ostream *os) {
    *os << (int)value << " (" << outcomeText(value) << ")";
}
} // namespace solver
