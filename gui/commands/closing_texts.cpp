#include "gui/commands/closing_texts.h"

#include <QCoreApplication>

namespace crds {

namespace {

std::string Tr(const char* text) {
    return QCoreApplication::translate("crds::ClosingMessage", text).toStdString();
}

}  // namespace

// Each text is spelt out here for lupdate; the English ones are the defaults.
ClosingTexts TranslatedClosingTexts() {
    ClosingTexts texts;
    texts.done = Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage", "Done."));
    //: %1 a count of 1
    texts.stoppedOne =
        Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage", "Stopped. %1 file was deleted."));
    //: %1 a count other than 1
    texts.stoppedMany =
        Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage", "Stopped. %1 files were deleted."));
    //: %1 a count of 1; the file's name follows on the next line
    texts.unwrittenOne = Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage",
                                              "%1 file was deleted without being overwritten:"));
    //: %1 a count other than 1; the files' names follow, one a line
    texts.unwrittenMany = Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage",
                                               "%1 files were deleted without being overwritten:"));
    //: %1 a count of 1; the file's name follows on the next line
    texts.keptOne = Tr(QT_TRANSLATE_NOOP(
        "crds::ClosingMessage",
        "%1 file was overwritten, but the file system kept its old content elsewhere:"));
    //: %1 a count other than 1; the files' names follow, one a line
    texts.keptMany = Tr(QT_TRANSLATE_NOOP(
        "crds::ClosingMessage",
        "%1 files were overwritten, but the file system kept their old content elsewhere:"));
    //: %1 a count of 1; the file's name follows on the next line
    texts.notDeletedOne =
        Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage", "%1 file could not be deleted:"));
    //: %1 a count other than 1; the files' names follow, one a line
    texts.notDeletedMany =
        Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage", "%1 files could not be deleted:"));
    //: after the first names of a group: %1 how many more there are
    texts.andMore = Tr(QT_TRANSLATE_NOOP("crds::ClosingMessage", "and %1 more."));
    //: %1 a count of 1
    texts.notVerifiedOne = Tr(QT_TRANSLATE_NOOP(
        "crds::ClosingMessage",
        "Not verified for %1 file: its file system does not tell where it writes."));
    //: %1 a count other than 1
    texts.notVerifiedMany = Tr(QT_TRANSLATE_NOOP(
        "crds::ClosingMessage",
        "Not verified for %1 files: their file system does not tell where it writes."));
    //: %1 a count of 1, %2 the file system's type (tmpfs, for instance)
    texts.notVerifiedOneNamed = Tr(QT_TRANSLATE_NOOP(
        "crds::ClosingMessage",
        "Not verified for %1 file: its file system (%2) does not tell where it writes."));
    //: %1 a count other than 1, %2 the file systems' types, separated by commas
    texts.notVerifiedManyNamed = Tr(QT_TRANSLATE_NOOP(
        "crds::ClosingMessage",
        "Not verified for %1 files: their file system (%2) does not tell where it writes."));
    texts.flashNote = Tr(QT_TRANSLATE_NOOP(
        "crds::ClosingMessage",
        "Note: flash storage (a solid-state drive, a memory card or a USB stick) may keep old "
        "copies of blocks internally, out of reach of ordinary reads."));
    return texts;
}

}  // namespace crds
