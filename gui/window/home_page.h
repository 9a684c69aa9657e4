#pragma once
// OpenHomePageAtRandom: on one start in a hundred the maker's home page opens in the
// browser. The draw is a whole number from 1 to 100; 7 opens the page.

#include <functional>

namespace crds {

class UiServices;

using DrawNumber = std::function<int()>;  // a whole number from 1 to 100

// A draw from the system's random source.
int DrawOneToHundred();

// True when the page was asked to open. A launcher that fails changes nothing.
bool OpenHomePageAtRandom(UiServices& ui, const DrawNumber& draw = DrawOneToHundred);

}  // namespace crds
