#pragma once
// At start-up, before the window takes input: files that a deletion run cut short (the
// program killed, a power cut) left on the disk under their scrambled names, partly
// overwritten, are offered for finishing, one question per run with No as its default
// button. Yes finishes them with the same per-file sequence as a run, each only while it
// is the file the run left (files/deletion/run_record.h).

class QWidget;

namespace crds {

class Engine;
class UiServices;

void OfferLeftRuns(UiServices& ui, QWidget* owner, Engine& engine);

}  // namespace crds
