/*
 * Turns the command line into an action and a list of absolute paths. An argument that starts with
 * '-' and is longer than one character is read as an option until "--" has been seen. A help,
 * version or unknown option ends the parse at once, and its action tells the caller what to do.
 * Every other non-empty argument becomes a path through AbsolutePath.
 */
#include "gui/window/start_up_arguments.h"

#include <QUrl>
#include <filesystem>

#include "gui/common/path_qstring.h"

namespace crds {

namespace {

// Made absolute by joining only: ".." and links stay as the user wrote them, so the list
// names exactly what was given.
QString AbsolutePath(const QString& argument, const QString& currentFolder) {
    if (argument.startsWith(QLatin1String("file:"))) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    const std::filesystem::path path = QStringToPath(argument);
    // Absolute arguments come back exactly as typed, without passing through the conversion.
    if (path.is_absolute())
        return argument;
    return PathToQString(QStringToPath(currentFolder) / path);
}

}  // namespace

StartUpArguments ParseStartUpArguments(const QStringList& arguments, const QString& currentFolder) {
    StartUpArguments result;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" is not an option and is taken as a path.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (argument == QLatin1String("--")) {
                // From here on every argument is a path, including "-h" and a second "--".
                optionsEnded = true;
            } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
                result.action = StartUpArguments::Action::Help;
                return result;
            } else if (argument == QLatin1String("--version")) {
                result.action = StartUpArguments::Action::Version;
                return result;
            } else {
                result.action = StartUpArguments::Action::Error;
                result.error =
                    QStringLiteral("unknown option %1 (a file named so: crds -- %1)").arg(argument);
                return result;
            }
            continue;
        }
        if (!argument.isEmpty())
            result.paths.append(AbsolutePath(argument, currentFolder));
    }
    return result;
}

QString StartUpUsage() {
    return QStringLiteral(
        "Usage: crds [--] [FILE_OR_FOLDER]...\n"
        "Completely Remove Documents From Storage Drives: collect files in a list, confirm\n"
        "once, and each is renamed to a scrambled name, rewritten as a scrambled container\n"
        "and deleted.\n"
        "\n"
        "The files and folders given are added to the list at start-up, as a drop of them\n"
        "would add them (the files of a folder's whole tree, names beginning with '~' left\n"
        "out). Nothing is deleted until \"Start Deleting File(s)\" is pressed and confirmed.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n");
}

}  // namespace crds
