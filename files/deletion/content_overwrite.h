#pragma once
// The content step of the per-file sequence: the renamed file is rewritten in place
// as a scrambled container, the normal way; where the container cannot serve (a disk
// or quota too full, a file too large, content that would not fit in memory, or that
// is above the memory budget before anything is tried) random bytes are streamed over
// the file's whole length instead. Either way, where the file's blocks lay before and
// lie after the flush tells whether the old content was overwritten where it was.

#include "files/deletion/file_deletion.h"
#include "files/deletion/rewrite_options.h"

namespace crds {

class Engine;
class OpenFile;

// Rewrites the regular file at outcome.scrambled, through `file`, the renamed file as
// the sequence opened it once for reading and writing, and records in the outcome how
// (rewrite, method, streamedBecause, status, message), where the bytes went (placement)
// and whether it lay on flash storage. Never raises.
void OverwriteContent(Engine& engine, const RewriteOptions& options, OpenFile& file,
                      FileOutcome& outcome);

}  // namespace crds
