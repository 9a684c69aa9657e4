<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>crds</name>
    <message>
        <source>Completely Remove Documents From Storage Drives</source>
        <translation>Dokumente vollständig von Speicherlaufwerken entfernen</translation>
    </message>
    <message>
        <source>Completely Remove Documents From Storage</source>
        <translation>Dokumente vollständig vom Speicher entfernen</translation>
    </message>
</context>
<context>
    <name>crds::AddFiles</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Datei(en) hinzufügen – Strg oder Umschalt halten, um mehrere Dateien auszuwählen</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Alle Dateien</translation>
    </message>
</context>
<context>
    <name>crds::AddFolder</name>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Endung der zu ladenden Dateien eingeben:<byte value="xd"/><byte value="xd"/>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte Ordner auswählen:</translation>
    </message>
</context>
<context>
    <name>crds::ClosingMessage</name>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Stopped. %1 file was deleted.</source>
        <extracomment>%1 a count of 1</extracomment>
        <translation>Angehalten. %1 Datei wurde gelöscht.</translation>
    </message>
    <message>
        <source>Stopped. %1 files were deleted.</source>
        <extracomment>%1 a count other than 1</extracomment>
        <translation>Angehalten. %1 Dateien wurden gelöscht.</translation>
    </message>
    <message>
        <source>%1 file was deleted without being overwritten:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 Datei wurde gelöscht, ohne überschrieben zu werden:</translation>
    </message>
    <message>
        <source>%1 files were deleted without being overwritten:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 Dateien wurden gelöscht, ohne überschrieben zu werden:</translation>
    </message>
    <message>
        <source>%1 file was overwritten, but the file system kept its old content elsewhere:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 Datei wurde überschrieben, aber das Dateisystem hat ihren alten Inhalt an anderer Stelle behalten:</translation>
    </message>
    <message>
        <source>%1 files were overwritten, but the file system kept their old content elsewhere:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 Dateien wurden überschrieben, aber das Dateisystem hat ihren alten Inhalt an anderer Stelle behalten:</translation>
    </message>
    <message>
        <source>%1 file could not be deleted:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 Datei konnte nicht gelöscht werden:</translation>
    </message>
    <message>
        <source>%1 files could not be deleted:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 Dateien konnten nicht gelöscht werden:</translation>
    </message>
    <message>
        <source>and %1 more.</source>
        <extracomment>after the first names of a group: %1 how many more there are</extracomment>
        <translation>und %1 weitere.</translation>
    </message>
    <message>
        <source>Not verified for %1 file: its file system does not tell where it writes.</source>
        <extracomment>%1 a count of 1</extracomment>
        <translation>%1 Datei nicht überprüft: ihr Dateisystem gibt nicht an, wohin es schreibt.</translation>
    </message>
    <message>
        <source>Not verified for %1 files: their file system does not tell where it writes.</source>
        <extracomment>%1 a count other than 1</extracomment>
        <translation>%1 Dateien nicht überprüft: ihr Dateisystem gibt nicht an, wohin es schreibt.</translation>
    </message>
    <message>
        <source>Not verified for %1 file: its file system (%2) does not tell where it writes.</source>
        <extracomment>%1 a count of 1, %2 the file system&apos;s type (tmpfs, for instance)</extracomment>
        <translation>%1 Datei nicht überprüft: ihr Dateisystem (%2) gibt nicht an, wohin es schreibt.</translation>
    </message>
    <message>
        <source>Not verified for %1 files: their file system (%2) does not tell where it writes.</source>
        <extracomment>%1 a count other than 1, %2 the file systems&apos; types, separated by commas</extracomment>
        <translation>%1 Dateien nicht überprüft: ihr Dateisystem (%2) gibt nicht an, wohin es schreibt.</translation>
    </message>
    <message>
        <source>Note: flash storage (a solid-state drive, a memory card or a USB stick) may keep old copies of blocks internally, out of reach of ordinary reads.</source>
        <translation>Hinweis: Flash-Speicher (eine SSD, eine Speicherkarte oder ein USB-Stick) kann intern alte Kopien von Blöcken aufbewahren, außer Reichweite gewöhnlicher Lesezugriffe.</translation>
    </message>
</context>
<context>
    <name>crds::DeletionRun</name>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete these files PERMANENTLY?</source>
        <translation>Sollen diese Dateien wirklich ENDGÜLTIG gelöscht werden?</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Datei löschen</translation>
    </message>
</context>
<context>
    <name>crds::ErrorReport</name>
    <message>
        <source>%1<byte value="xd"/>
in %2 at line %3<byte value="xd"/><byte value="xd"/>Please email screenshot of this message to %4</source>
        <extracomment>%1 the failure, %2 where it happened (a handler&apos;s name), %3 the statement number, %4 the support address</extracomment>
        <translation>%1<byte value="xd"/>
in %2 in Zeile %3<byte value="xd"/><byte value="xd"/>Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an %4</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
</context>
<context>
    <name>crds::Form1</name>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Doppelklick auf einen Eintrag entfernt ihn. Trennlinie nach rechts aus dem Fenster ziehen, um die vollständigen Namen zu sehen.</translation>
    </message>
    <message>
        <source>File(s)</source>
        <translation>Datei(en)</translation>
    </message>
    <message>
        <source>&amp;Start Deleting File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Löschen der Datei(en) &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>&amp;Add File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Add All File(s) In &amp;Folder</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Ganzen &amp;Ordner hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Liste leeren</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Beispieldateien laden</translation>
    </message>
    <message>
        <source>Files to destroy</source>
        <translation>Zu vernichtende Dateien</translation>
    </message>
    <message>
        <source>The arrow keys move through the files; Delete takes the selected file off the list and leaves the file itself alone.</source>
        <translation>Die Pfeiltasten bewegen sich durch die Dateien; Entf nimmt die ausgewählte Datei von der Liste und lässt die Datei selbst unberührt.</translation>
    </message>
    <message>
        <source>Progress of the run</source>
        <translation>Fortschritt des Durchlaufs</translation>
    </message>
    <message>
        <source>How much of the deletion run is done, in percent.</source>
        <translation>Wie viel des Löschdurchlaufs erledigt ist, in Prozent.</translation>
    </message>
    <message>
        <source>Choose files to add to the list.</source>
        <translation>Dateien auswählen, die der Liste hinzugefügt werden.</translation>
    </message>
    <message>
        <source>Choose a folder and an extension; the folder&apos;s files with that extension, subfolders included, are added to the list.</source>
        <translation>Einen Ordner und eine Endung wählen; die Dateien des Ordners mit dieser Endung, Unterordner eingeschlossen, werden der Liste hinzugefügt.</translation>
    </message>
    <message>
        <source>Empty the list. No file is touched.</source>
        <translation>Die Liste leeren. Keine Datei wird angetastet.</translation>
    </message>
    <message>
        <source>Add the sample files that come with the program to the list, to try it on.</source>
        <translation>Die mitgelieferten Beispieldateien der Liste hinzufügen, um das Programm an ihnen auszuprobieren.</translation>
    </message>
    <message>
        <source>Stop the run once the file at hand is done. Esc does the same.</source>
        <translation>Den Durchlauf anhalten, sobald die aktuelle Datei fertig ist. Esc tut dasselbe.</translation>
    </message>
    <message>
        <source>Destroy every file on the list, after a question.</source>
        <translation>Jede Datei der Liste vernichten, nach einer Rückfrage.</translation>
    </message>
</context>
<context>
    <name>crds::FreeSpaceWipe</name>
    <message>
        <source>Wipe the free space of this file system now?</source>
        <translation>Den freien Speicherplatz dieses Dateisystems jetzt überschreiben?</translation>
    </message>
    <message>
        <source>Wipe the free space of these file systems now?</source>
        <translation>Den freien Speicherplatz dieser Dateisysteme jetzt überschreiben?</translation>
    </message>
    <message>
        <source>Until it ends the disk is full: other programs may fail to write meanwhile.</source>
        <translation>Bis dahin ist der Datenträger voll: Andere Programme können währenddessen beim Schreiben scheitern.</translation>
    </message>
</context>
<context>
    <name>crds::KeptContent</name>
    <message>
        <source>The file is on %1: its old content will stay on the drive.</source>
        <extracomment>%1 the kind of file system (one of the kinds below)</extracomment>
        <translation>Die Datei liegt auf %1: ihr alter Inhalt bleibt auf dem Laufwerk.</translation>
    </message>
    <message>
        <source>%1 of the %2 files is on %3: its old content will stay on the drive.</source>
        <extracomment>%1 how many (1) of the %2 listed files, %3 the kind of file system</extracomment>
        <translation>%1 der %2 Dateien liegt auf %3: ihr alter Inhalt bleibt auf dem Laufwerk.</translation>
    </message>
    <message>
        <source>%1 of the %2 files are on %3: their old content will stay on the drive.</source>
        <extracomment>%1 how many (not 1) of the %2 listed files, %3 the kind of file system</extracomment>
        <translation>%1 der %2 Dateien liegen auf %3: ihr alter Inhalt bleibt auf dem Laufwerk.</translation>
    </message>
    <message>
        <source>The file cannot be overwritten in place (%1): its old content will stay on the drive.</source>
        <extracomment>%1 the reasons (English, as &quot;btrfs: copy-on-write&quot;), separated by &quot;; &quot;</extracomment>
        <translation>Die Datei kann nicht an Ort und Stelle überschrieben werden (%1): ihr alter Inhalt bleibt auf dem Laufwerk.</translation>
    </message>
    <message>
        <source>%1 of the %2 files cannot be overwritten in place (%3): its old content will stay on the drive.</source>
        <extracomment>%1 how many (1) of the %2 listed files, %3 the reasons</extracomment>
        <translation>%1 der %2 Dateien kann nicht an Ort und Stelle überschrieben werden (%3): ihr alter Inhalt bleibt auf dem Laufwerk.</translation>
    </message>
    <message>
        <source>%1 of the %2 files cannot be overwritten in place (%3): their old content will stay on the drive.</source>
        <extracomment>%1 how many (not 1) of the %2 listed files, %3 the reasons</extracomment>
        <translation>%1 der %2 Dateien können nicht an Ort und Stelle überschrieben werden (%3): ihr alter Inhalt bleibt auf dem Laufwerk.</translation>
    </message>
    <message>
        <source>a copy-on-write file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>einem Copy-on-Write-Dateisystem</translation>
    </message>
    <message>
        <source>a log-structured file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>einem log-strukturierten Dateisystem</translation>
    </message>
    <message>
        <source>a file system that keeps copies of file content in its journal</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>einem Dateisystem, das Kopien des Dateiinhalts in seinem Journal aufbewahrt</translation>
    </message>
    <message>
        <source>a network file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>einem Netzwerkdateisystem</translation>
    </message>
    <message>
        <source>a FUSE file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>einem FUSE-Dateisystem</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <extracomment>%1 a kind of file system, %2 its name (btrfs, for instance)</extracomment>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>crds::LeftRunOffer</name>
    <message>
        <source>1 file from a run that was interrupted on %1 is still on the disk, partly overwritten, as:%2

Finish destroying it?</source>
        <translation>1 Datei aus einem Durchlauf, der am %1 unterbrochen wurde, liegt noch teilweise überschrieben auf dem Datenträger, als:%2

Soll sie fertig vernichtet werden?</translation>
    </message>
    <message>
        <source>%3 files from a run that was interrupted on %1 are still on the disk, partly overwritten, as:%2

Finish destroying them?</source>
        <translation>%3 Dateien aus einem Durchlauf, der am %1 unterbrochen wurde, liegen noch teilweise überschrieben auf dem Datenträger, als:%2

Sollen sie fertig vernichtet werden?</translation>
    </message>
</context>
<context>
    <name>crds::SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll dieses Programm den Ordner öffnen, in dem die Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
</context>
<context>
    <name>crds::SaveReport</name>
    <message>
        <source>Save Report</source>
        <translation>Bericht speichern</translation>
    </message>
    <message>
        <source>JSON Files (*.json)|*.json|</source>
        <translation>JSON-Dateien (*.json)|*.json|</translation>
    </message>
    <message>
        <source>The report was saved as %1.</source>
        <translation>Der Bericht wurde als %1 gespeichert.</translation>
    </message>
    <message>
        <source>The report could not be saved: %1</source>
        <translation>Der Bericht konnte nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>crds::Splash</name>
    <message>
        <source>Hide this at next startup</source>
        <extracomment>caption: one &amp;</extracomment>
        <translation>Beim nächsten Start &amp;ausblenden</translation>
    </message>
</context>
<context>
    <name>crds::UiServices</name>
    <message>
        <source>Save Report…</source>
        <translation>Bericht speichern…</translation>
    </message>
</context>
</TS>
