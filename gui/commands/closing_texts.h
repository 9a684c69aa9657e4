#pragma once
// The closing message's sentences (files/deletion/run_summary.h) in the window's
// language; in English they are the ones crds-cli prints.

#include "files/deletion/run_summary.h"

namespace crds {

ClosingTexts TranslatedClosingTexts();

}  // namespace crds
