#pragma once
// The sentences files/ builds the run's messages from, in the window's language: the
// closing message (run_summary.h) and the question's line on kept content
// (kept_content_warning.h). In English they are the ones crds-cli prints.

#include "files/deletion/kept_content_warning.h"
#include "files/deletion/run_summary.h"

namespace crds {

ClosingTexts TranslatedClosingTexts();
KeptContentTexts TranslatedKeptContentTexts();

}  // namespace crds
