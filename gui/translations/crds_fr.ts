<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>crds</name>
    <message>
        <source>Completely Remove Documents From Storage Drives</source>
        <translation>Supprimer complètement les documents des supports de stockage</translation>
    </message>
    <message>
        <source>Completely Remove Documents From Storage</source>
        <translation>Supprimer complètement les documents du stockage</translation>
    </message>
</context>
<context>
    <name>crds::AddFiles</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Ajouter des fichiers – Maintenez Ctrl ou Maj pour en sélectionner plusieurs</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Tous les fichiers</translation>
    </message>
</context>
<context>
    <name>crds::AddFolder</name>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Saisissez l’extension des fichiers à charger&#xa0;:<byte value="xd"/><byte value="xd"/>(* pour tous les fichiers, txt pour tous les fichiers txt, doc pour tous les fichiers doc, etc.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Veuillez sélectionner un dossier&#xa0;:</translation>
    </message>
</context>
<context>
    <name>crds::ClosingMessage</name>
    <message>
        <source>Done.</source>
        <translation>Terminé.</translation>
    </message>
    <message>
        <source>Stopped. %1 file was deleted.</source>
        <extracomment>%1 a count of 1</extracomment>
        <translation>Arrêté. %1 fichier a été supprimé.</translation>
    </message>
    <message>
        <source>Stopped. %1 files were deleted.</source>
        <extracomment>%1 a count other than 1</extracomment>
        <translation>Arrêté. %1 fichiers ont été supprimés.</translation>
    </message>
    <message>
        <source>%1 file was deleted without being overwritten:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 fichier a été supprimé sans avoir été écrasé&#xa0;:</translation>
    </message>
    <message>
        <source>%1 files were deleted without being overwritten:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 fichiers ont été supprimés sans avoir été écrasés&#xa0;:</translation>
    </message>
    <message>
        <source>%1 file was overwritten, but the file system kept its old content elsewhere:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 fichier a été écrasé, mais le système de fichiers a conservé son ancien contenu ailleurs&#xa0;:</translation>
    </message>
    <message>
        <source>%1 files were overwritten, but the file system kept their old content elsewhere:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 fichiers ont été écrasés, mais le système de fichiers a conservé leur ancien contenu ailleurs&#xa0;:</translation>
    </message>
    <message>
        <source>%1 file could not be deleted:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 fichier n’a pas pu être supprimé&#xa0;:</translation>
    </message>
    <message>
        <source>%1 files could not be deleted:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 fichiers n’ont pas pu être supprimés&#xa0;:</translation>
    </message>
    <message>
        <source>and %1 more.</source>
        <extracomment>after the first names of a group: %1 how many more there are</extracomment>
        <translation>et %1 de plus.</translation>
    </message>
    <message>
        <source>Not verified for %1 file: its file system does not tell where it writes.</source>
        <extracomment>%1 a count of 1</extracomment>
        <translation>Non vérifié pour %1 fichier&#xa0;: son système de fichiers n’indique pas où il écrit.</translation>
    </message>
    <message>
        <source>Not verified for %1 files: their file system does not tell where it writes.</source>
        <extracomment>%1 a count other than 1</extracomment>
        <translation>Non vérifié pour %1 fichiers&#xa0;: leur système de fichiers n’indique pas où il écrit.</translation>
    </message>
    <message>
        <source>Not verified for %1 file: its file system (%2) does not tell where it writes.</source>
        <extracomment>%1 a count of 1, %2 the file system&apos;s type (tmpfs, for instance)</extracomment>
        <translation>Non vérifié pour %1 fichier&#xa0;: son système de fichiers (%2) n’indique pas où il écrit.</translation>
    </message>
    <message>
        <source>Not verified for %1 files: their file system (%2) does not tell where it writes.</source>
        <extracomment>%1 a count other than 1, %2 the file systems&apos; types, separated by commas</extracomment>
        <translation>Non vérifié pour %1 fichiers&#xa0;: leur système de fichiers (%2) n’indique pas où il écrit.</translation>
    </message>
    <message>
        <source>Note: flash storage (a solid-state drive, a memory card or a USB stick) may keep old copies of blocks internally, out of reach of ordinary reads.</source>
        <translation>Remarque&#xa0;: une mémoire flash (un SSD, une carte mémoire ou une clé USB) peut conserver en interne d’anciennes copies de blocs, hors de portée des lectures ordinaires.</translation>
    </message>
</context>
<context>
    <name>crds::DeletionRun</name>
    <message>
        <source>No files added.</source>
        <translation>Aucun fichier ajouté.</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete these files PERMANENTLY?</source>
        <translation>Voulez-vous vraiment supprimer ces fichiers DÉFINITIVEMENT&#xa0;?</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Supprimer le fichier</translation>
    </message>
</context>
<context>
    <name>crds::ErrorReport</name>
    <message>
        <source>%1<byte value="xd"/>
in %2 at line %3<byte value="xd"/><byte value="xd"/>Please email screenshot of this message to %4</source>
        <extracomment>%1 the failure, %2 where it happened (a handler&apos;s name), %3 the statement number, %4 the support address</extracomment>
        <translation>%1<byte value="xd"/>
dans %2 à la ligne %3<byte value="xd"/><byte value="xd"/>Veuillez envoyer une capture d’écran de ce message par e-mail à %4</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Erreur de l’application</translation>
    </message>
</context>
<context>
    <name>crds::Form1</name>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Glissez-déposez des fichiers ici. Double-cliquez sur un élément pour le retirer. Déplacez la barre vers la droite, hors de la fenêtre, pour voir les noms complets.</translation>
    </message>
    <message>
        <source>File(s)</source>
        <translation>Fichier(s)</translation>
    </message>
    <message>
        <source>&amp;Start Deleting File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Lancer la &amp;suppression des fichiers</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>A&amp;rrêter</translation>
    </message>
    <message>
        <source>&amp;Add File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add All File(s) In &amp;Folder</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Ajouter tout un &amp;dossier</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Vider la liste</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Charger les fichiers d’&amp;exemple</translation>
    </message>
    <message>
        <source>Files to destroy</source>
        <translation>Fichiers à détruire</translation>
    </message>
    <message>
        <source>The arrow keys move through the files; Delete takes the selected file off the list and leaves the file itself alone.</source>
        <translation>Les touches fléchées parcourent les fichiers&#xa0;; Suppr retire le fichier sélectionné de la liste sans toucher au fichier lui-même.</translation>
    </message>
    <message>
        <source>Progress of the run</source>
        <translation>Avancement de l’opération</translation>
    </message>
    <message>
        <source>How much of the deletion run is done, in percent.</source>
        <translation>Part de la suppression déjà effectuée, en pourcentage.</translation>
    </message>
    <message>
        <source>Choose files to add to the list.</source>
        <translation>Choisir des fichiers à ajouter à la liste.</translation>
    </message>
    <message>
        <source>Choose a folder and an extension; the folder&apos;s files with that extension, subfolders included, are added to the list.</source>
        <translation>Choisir un dossier et une extension&#xa0;; les fichiers du dossier ayant cette extension, sous-dossiers compris, sont ajoutés à la liste.</translation>
    </message>
    <message>
        <source>Empty the list. No file is touched.</source>
        <translation>Vider la liste. Aucun fichier n’est touché.</translation>
    </message>
    <message>
        <source>Add the sample files that come with the program to the list, to try it on.</source>
        <translation>Ajouter à la liste les fichiers d’exemple fournis avec le programme, pour l’essayer.</translation>
    </message>
    <message>
        <source>Stop the run once the file at hand is done. Esc does the same.</source>
        <translation>Arrêter l’opération une fois le fichier en cours terminé. Échap fait de même.</translation>
    </message>
    <message>
        <source>Destroy every file on the list, after a question.</source>
        <translation>Détruire tous les fichiers de la liste, après une question.</translation>
    </message>
</context>
<context>
    <name>crds::FreeSpaceWipe</name>
    <message>
        <source>Wipe the free space of this file system now?</source>
        <translation>Effacer maintenant l’espace libre de ce système de fichiers&#xa0;?</translation>
    </message>
    <message>
        <source>Wipe the free space of these file systems now?</source>
        <translation>Effacer maintenant l’espace libre de ces systèmes de fichiers&#xa0;?</translation>
    </message>
    <message>
        <source>Until it ends the disk is full: other programs may fail to write meanwhile.</source>
        <translation>Jusqu’à la fin, le disque est plein&#xa0;: d’autres programmes risquent de ne pas pouvoir écrire entre-temps.</translation>
    </message>
</context>
<context>
    <name>crds::KeptContent</name>
    <message>
        <source>The file is on %1: its old content will stay on the drive.</source>
        <extracomment>%1 the kind of file system (one of the kinds below)</extracomment>
        <translation>Le fichier se trouve sur %1&#xa0;: son ancien contenu restera sur le disque.</translation>
    </message>
    <message>
        <source>%1 of the %2 files is on %3: its old content will stay on the drive.</source>
        <extracomment>%1 how many (1) of the %2 listed files, %3 the kind of file system</extracomment>
        <translation>%1 des %2 fichiers se trouve sur %3&#xa0;: son ancien contenu restera sur le disque.</translation>
    </message>
    <message>
        <source>%1 of the %2 files are on %3: their old content will stay on the drive.</source>
        <extracomment>%1 how many (not 1) of the %2 listed files, %3 the kind of file system</extracomment>
        <translation>%1 des %2 fichiers se trouvent sur %3&#xa0;: leur ancien contenu restera sur le disque.</translation>
    </message>
    <message>
        <source>The file cannot be overwritten in place (%1): its old content will stay on the drive.</source>
        <extracomment>%1 the reasons (English, as &quot;btrfs: copy-on-write&quot;), separated by &quot;; &quot;</extracomment>
        <translation>Le fichier ne peut pas être écrasé sur place (%1)&#xa0;: son ancien contenu restera sur le disque.</translation>
    </message>
    <message>
        <source>%1 of the %2 files cannot be overwritten in place (%3): its old content will stay on the drive.</source>
        <extracomment>%1 how many (1) of the %2 listed files, %3 the reasons</extracomment>
        <translation>%1 des %2 fichiers ne peut pas être écrasé sur place (%3)&#xa0;: son ancien contenu restera sur le disque.</translation>
    </message>
    <message>
        <source>%1 of the %2 files cannot be overwritten in place (%3): their old content will stay on the drive.</source>
        <extracomment>%1 how many (not 1) of the %2 listed files, %3 the reasons</extracomment>
        <translation>%1 des %2 fichiers ne peuvent pas être écrasés sur place (%3)&#xa0;: leur ancien contenu restera sur le disque.</translation>
    </message>
    <message>
        <source>a copy-on-write file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un système de fichiers à copie sur écriture</translation>
    </message>
    <message>
        <source>a log-structured file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un système de fichiers à structure de journal</translation>
    </message>
    <message>
        <source>a file system that keeps copies of file content in its journal</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un système de fichiers qui garde des copies du contenu des fichiers dans son journal</translation>
    </message>
    <message>
        <source>a network file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un système de fichiers réseau</translation>
    </message>
    <message>
        <source>a FUSE file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un système de fichiers FUSE</translation>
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
        <translation>1 fichier d’une opération interrompue le %1 est encore sur le disque, en partie écrasé, sous le nom :%2

Terminer sa destruction ?</translation>
    </message>
    <message>
        <source>%3 files from a run that was interrupted on %1 are still on the disk, partly overwritten, as:%2

Finish destroying them?</source>
        <translation>%3 fichiers d’une opération interrompue le %1 sont encore sur le disque, en partie écrasés, sous les noms :%2

Terminer leur destruction ?</translation>
    </message>
</context>
<context>
    <name>crds::SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Voulez-vous que ce logiciel ouvre le dossier où se trouvent ces fichiers d’exemple (pour que vous puissiez les consulter avant de travailler avec eux)&#xa0;?</translation>
    </message>
</context>
<context>
    <name>crds::SaveReport</name>
    <message>
        <source>Save Report</source>
        <translation>Enregistrer le rapport</translation>
    </message>
    <message>
        <source>JSON Files (*.json)|*.json|</source>
        <translation>Fichiers JSON (*.json)|*.json|</translation>
    </message>
    <message>
        <source>The report was saved as %1.</source>
        <translation>Le rapport a été enregistré sous %1.</translation>
    </message>
    <message>
        <source>The report could not be saved: %1</source>
        <translation>Le rapport n’a pas pu être enregistré&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>crds::Splash</name>
    <message>
        <source>Hide this at next startup</source>
        <extracomment>caption: one &amp;</extracomment>
        <translation>&amp;Masquer au prochain démarrage</translation>
    </message>
</context>
<context>
    <name>crds::UiServices</name>
    <message>
        <source>Save Report…</source>
        <translation>Enregistrer le rapport…</translation>
    </message>
</context>
</TS>
