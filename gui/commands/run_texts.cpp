#include "gui/commands/run_texts.h"

#include <QCoreApplication>

namespace crds {

namespace {

std::string Tr(const char* text) {
    return QCoreApplication::translate("crds::ClosingMessage", text).toStdString();
}

std::string TrKept(const char* text) {
    return QCoreApplication::translate("crds::KeptContent", text).toStdString();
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

KeptContentTexts TranslatedKeptContentTexts() {
    KeptContentTexts texts;
    //: %1 the kind of file system (one of the kinds below)
    texts.theFileIsOn = TrKept(QT_TRANSLATE_NOOP(
        "crds::KeptContent", "The file is on %1: its old content will stay on the drive."));
    //: %1 how many (1) of the %2 listed files, %3 the kind of file system
    texts.oneOfIsOn = TrKept(
        QT_TRANSLATE_NOOP("crds::KeptContent",
                          "%1 of the %2 files is on %3: its old content will stay on the drive."));
    //: %1 how many (not 1) of the %2 listed files, %3 the kind of file system
    texts.manyOfAreOn = TrKept(QT_TRANSLATE_NOOP(
        "crds::KeptContent",
        "%1 of the %2 files are on %3: their old content will stay on the drive."));
    //: %1 the reasons (English, as "btrfs: copy-on-write"), separated by "; "
    texts.theFileCannot = TrKept(QT_TRANSLATE_NOOP(
        "crds::KeptContent",
        "The file cannot be overwritten in place (%1): its old content will stay on the drive."));
    //: %1 how many (1) of the %2 listed files, %3 the reasons
    texts.oneOfCannot =
        TrKept(QT_TRANSLATE_NOOP("crds::KeptContent",
                                 "%1 of the %2 files cannot be overwritten in place (%3): its old "
                                 "content will stay on the drive."));
    //: %1 how many (not 1) of the %2 listed files, %3 the reasons
    texts.manyOfCannot = TrKept(
        QT_TRANSLATE_NOOP("crds::KeptContent",
                          "%1 of the %2 files cannot be overwritten in place (%3): their old "
                          "content will stay on the drive."));
    //: a kind of file system, put in for %1 or %3 above ("is on ...")
    texts.copyOnWrite =
        TrKept(QT_TRANSLATE_NOOP("crds::KeptContent", "a copy-on-write file system"));
    //: a kind of file system, put in for %1 or %3 above ("is on ...")
    texts.logStructured =
        TrKept(QT_TRANSLATE_NOOP("crds::KeptContent", "a log-structured file system"));
    //: a kind of file system, put in for %1 or %3 above ("is on ...")
    texts.dataJournal = TrKept(QT_TRANSLATE_NOOP(
        "crds::KeptContent", "a file system that keeps copies of file content in its journal"));
    //: a kind of file system, put in for %1 or %3 above ("is on ...")
    texts.remote = TrKept(QT_TRANSLATE_NOOP("crds::KeptContent", "a network file system"));
    //: a kind of file system, put in for %1 or %3 above ("is on ...")
    texts.userSpace = TrKept(QT_TRANSLATE_NOOP("crds::KeptContent", "a FUSE file system"));
    //: %1 a kind of file system, %2 its name (btrfs, for instance)
    texts.kindNamed = TrKept(QT_TRANSLATE_NOOP("crds::KeptContent", "%1 (%2)"));
    return texts;
}

}  // namespace crds
