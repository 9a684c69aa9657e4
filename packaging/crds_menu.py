# "Destroy with crds" in the context menu of GNOME Files, loaded by nautilus-python.
# The selection is handed to the window program as paths, the way `crds FILE...` takes
# them; the window lists them and deletes nothing before its question.
import gi

try:
    gi.require_version("Nautilus", "4.0")
except ValueError:
    gi.require_version("Nautilus", "3.0")
from gi.repository import Gio, GObject, Nautilus  # noqa: E402


def spawn(argv):
    # No shell between the names and the program; GLib reaps the child.
    Gio.Subprocess.new(argv, Gio.SubprocessFlags.NONE)


def local_paths(files):
    """The paths of the selection, or None when any of it is not a local file.

    crds works on the file system's own names; a remote location has none to give.
    """
    paths = []
    for info in files:
        if info.get_uri_scheme() != "file":
            return None
        path = info.get_location().get_path()
        if path is None:
            return None
        paths.append(path)
    return paths


class CrdsMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *args):
        # Nautilus 43 and later pass the selection alone, earlier ones the window first.
        paths = local_paths(args[-1])
        if not paths:
            return []
        item = Nautilus.MenuItem(
            name="CrdsMenuProvider::destroy",
            label="Destroy with crds",
            tip="List the selected files and folders in crds",
            icon="example.quillmark.crds",
        )
        item.connect("activate", lambda _item: spawn(["crds", *paths]))
        return [item]
