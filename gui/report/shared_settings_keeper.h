#pragma once
// Qt's file dialogs record the folder last browsed, their history and their layout in
// the settings every Qt program of the user shares (QtProject.conf). A tool that
// removes traces leaves none of its own: while a keeper lives the dialogs may write
// there, and when it goes the file is put back byte for byte as it was, or removed if
// there was none.

#include <QByteArray>
#include <QString>

namespace crds {

class SharedSettingsKeeper {
public:
    SharedSettingsKeeper();
    ~SharedSettingsKeeper();
    SharedSettingsKeeper(const SharedSettingsKeeper&) = delete;
    SharedSettingsKeeper& operator=(const SharedSettingsKeeper&) = delete;

    // Where Qt keeps the shared settings.
    static QString SettingsFile();

private:
    QString file_;
    bool existed_ = false;
    QByteArray content_;
};

}  // namespace crds
