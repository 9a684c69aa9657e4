#pragma once
// OpenHomePageAtRandom: on one start in a hundred the maker's home page opens in the
// browser. The draw is a whole number from 1 to 100; 7 opens the page. The page is the
// one configured at build time (CRDS_HOME_PAGE_URL); without one, nothing ever opens.

#include <QString>
#include <functional>

namespace crds {

class UiServices;

using DrawNumber = std::function<int()>;  // a whole number from 1 to 100

// A draw from the system's random source.
int DrawOneToHundred();

// The home page configured at build time; empty when none was.
QString ConfiguredHomePage();

// True when the page was asked to open. A launcher that fails changes nothing; an empty
// address opens nothing, whatever the draw.
bool OpenHomePageAtRandom(UiServices& ui, const QString& address,
                          const DrawNumber& draw = DrawOneToHundred);

}  // namespace crds
