"""The Nemo action and the GNOME Files extension, read the way the file managers read them.

Usage: context_menus.py nemo|nautilus PREFIX SCRATCH
PREFIX is an installed tree; SCRATCH a temporary folder this may write in.
"""
import importlib.util
import os
import sys
import time

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

APP_ID = "example.quillmark.crds"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def nemo(prefix, _scratch):
    # Nemo reads an action as a GKeyFile; its keys are what decides whether and how the
    # entry shows.
    path = os.path.join(prefix, "share/nemo/actions/crds.nemo_action")
    keys = GLib.KeyFile()
    keys.load_from_file(path, GLib.KeyFileFlags.NONE)
    group = "Nemo Action"
    check(keys.get_groups()[0] == [group], "the action's only group is [Nemo Action]")
    check(keys.get_string(group, "Name") == "Destroy with crds", "Name")
    # As a German, French or Spanish desktop shows it (Nemo keeps its own locale's
    # translation; all are kept here, to read each).
    translated = GLib.KeyFile()
    translated.load_from_file(path, GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    for lang, name in (
        ("de", "Mit crds vernichten"),
        ("es", "Destruir con crds"),
        ("fr", "Détruire avec crds"),
    ):
        check(translated.get_locale_string(group, "Name", lang) == name, f"Name[{lang}]")
    check(
        "Active" not in keys.get_keys(group)[0] or keys.get_boolean(group, "Active"),
        "the action is active",
    )
    # Any selection of one or more files or folders, whatever their names end in.
    check(keys.get_string(group, "Selection").lower() == "notnone", "Selection=notnone")
    check(
        [e.lower() for e in keys.get_string_list(group, "Extensions")] == ["any"],
        "Extensions=any;",
    )
    # The program with the selection's paths, nothing else on the command line.
    exec_line = keys.get_string(group, "Exec")
    ok, argv = GLib.shell_parse_argv(exec_line)
    check(ok and argv == ["crds", "%F"], f"Exec is 'crds %F', not {argv}")
    check(keys.get_string(group, "Icon-Name") == APP_ID, "Icon-Name")

    # Nemo puts each path in place of %F unquoted, quotes, tabs and backslashes escaped
    # with a backslash and a newline between single quotes, spaces escaped too when
    # EscapeSpaces is true (wrapped in quotes as well when Quote is set), then splits the
    # line with GLib's shell parser. Every name has to come back whole.
    escape_spaces = "EscapeSpaces" in keys.get_keys(group)[0] and keys.get_boolean(
        group, "EscapeSpaces"
    )
    quote = {"": "", "single": "'", "double": '"', "backtick": "`"}[
        keys.get_string(group, "Quote").lower() if "Quote" in keys.get_keys(group)[0] else ""
    ]

    def nemo_path(path):
        out = ""
        for c in path:
            out += "\\" + c if c in "'\"\t\\" else "'\n'" if c == "\n" else c
        out = out.replace(" ", "\\ ") if escape_spaces else out
        return quote + out + quote

    paths = ["/files/" + os.fsdecode(name) for name in NAMES if name.isascii()]
    line = exec_line.replace("%F", " ".join(nemo_path(p) for p in paths))
    ok, argv = GLib.shell_parse_argv(line)
    check(ok and argv == ["crds", *paths], f"Nemo's command line {line!r} gives {argv}")


# Names a shell or a careless quoting would split, join or mangle.
NAMES = [
    b"plain.txt",
    b"two words.txt",
    b"quote\" and 'apostrophe'.txt",
    b"new\nline.txt",
    b"semi;colon $HOME `x` *.txt",
    b"latin-1 caf\xe9.txt",  # not UTF-8
    b"-starts-with-dash",
    b"a folder \xff",  # a folder, not UTF-8 either
]


def nautilus(prefix, scratch):
    gi.require_version("Nautilus", "4.0")
    from gi.repository import Gio, GObject, Nautilus

    # Nautilus makes its FileInfo objects itself (outside it, the bindings' constructors
    # have no factory behind them), so the selection here is our own GObject
    # implementing the real Nautilus.FileInfo interface: the extension's calls go
    # through Nautilus's interface as they do in Nautilus.
    class FileInfo(GObject.GObject, Nautilus.FileInfo):
        def __init__(self, location, scheme=None):
            super().__init__()
            self.location = location
            self.scheme = scheme or location.get_uri_scheme()

        def do_get_location(self):
            return self.location

        def do_get_uri(self):
            return self.location.get_uri()

        def do_get_uri_scheme(self):
            return self.scheme

    # Loaded the way nautilus-python loads it: the module from the extensions folder,
    # then every MenuProvider type in it.
    extension = os.path.join(prefix, "share/nautilus-python/extensions/crds_menu.py")
    spec = importlib.util.spec_from_file_location("crds_menu", extension)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    providers = [
        value
        for value in vars(module).values()
        if isinstance(value, type) and issubclass(value, Nautilus.MenuProvider)
    ]
    check(len(providers) == 1, f"one menu provider, not {len(providers)}")
    if len(providers) != 1:
        return
    provider = providers[0]()

    folder = os.fsencode(scratch) + b"/files"
    os.mkdir(folder)
    paths = [folder + b"/" + name for name in NAMES]
    for name, path in zip(NAMES, paths):
        if name.startswith(b"a folder"):
            os.mkdir(path)
        else:
            with open(path, "wb") as f:
                f.write(b"x")

    def local(path):
        return FileInfo(Gio.File.new_for_path(path))

    def remote(uri):
        return FileInfo(Gio.File.new_for_uri(uri))

    spawned = []
    real_spawn = module.spawn
    module.spawn = spawned.append

    # (what, selection, the paths crds is started with or None for no menu entry)
    cases = [
        ("one file", [local(paths[0])], paths[:1]),
        ("every awkward name, a folder among them", [local(p) for p in paths], paths),
        ("an empty selection", [], None),
        ("a remote file", [remote("sftp://host/home/x.txt")], None),
        ("local files with a remote one", [local(paths[0]), remote("smb://host/share/y")], None),
        ("the trash", [remote("trash:///x.txt")], None),
        # A share that gvfs also mounts through FUSE has a local path but stays remote.
        ("a gvfs-mounted remote file", [FileInfo(Gio.File.new_for_path(paths[0]), "sftp")], None),
    ]
    for what, selection, expected in cases:
        items = provider.get_file_items(selection)
        if expected is None:
            check(items == [], f"{what}: no menu entry, not {len(items)}")
            continue
        check(len(items) == 1, f"{what}: one menu entry, not {len(items)}")
        if len(items) != 1:
            continue
        item = items[0]
        check(item.props.label == "Destroy with crds", f"{what}: label '{item.props.label}'")
        check(item.props.icon == APP_ID, f"{what}: icon")
        spawned.clear()
        item.activate()
        argv = [os.fsencode(a) for a in spawned[0]] if len(spawned) == 1 else None
        check(argv == [b"crds", *expected], f"{what}: crds started as {argv}")

    # The real spawn, with a `crds` on PATH that records the arguments it got: the bytes
    # of each name arrive as they are, one argument each, no shell in between.
    module.spawn = real_spawn
    bin_dir = os.path.join(scratch, "bin")
    record = os.path.join(scratch, "arguments")
    os.mkdir(bin_dir)
    fake = os.path.join(bin_dir, "crds")
    with open(fake, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\0' \"$@\" >'{record}.part'\n")
        f.write(f"mv '{record}.part' '{record}'\n")
    os.chmod(fake, 0o755)
    os.environ["PATH"] = bin_dir + os.pathsep + os.environ.get("PATH", "")
    (item,) = provider.get_file_items([local(p) for p in paths])
    item.activate()
    # Wait for the state, however slow the machine; only a hung child ends the wait.
    deadline = time.monotonic() + 120
    while not os.path.exists(record) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(os.path.exists(record), "the spawned crds never ran")
    if os.path.exists(record):
        with open(record, "rb") as f:
            got = f.read().split(b"\0")[:-1]
        check(got == paths, f"the spawned crds got {got}")


def main():
    manager, prefix, scratch = sys.argv[1:4]
    {"nemo": nemo, "nautilus": nautilus}[manager](prefix, scratch)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
