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
        <source>Start Deleting File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Lancer la &amp;suppression des fichiers</translation>
    </message>
    <message>
        <source>Stop</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>A&amp;rrêter</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Glissez-déposez des fichiers ici. Double-cliquez sur un élément pour le retirer. Déplacez la barre vers la droite, hors de la fenêtre, pour voir les noms complets.</translation>
    </message>
    <message>
        <source>Add File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add All File(s) In Folder</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Ajouter tout un &amp;dossier</translation>
    </message>
    <message>
        <source>Clear List</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Vider la liste</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Charger les fichiers d’&amp;exemple</translation>
    </message>
    <message>
        <source>File(s)</source>
        <translation>Fichier(s)</translation>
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
    <name>crds::SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Voulez-vous que ce logiciel ouvre le dossier où se trouvent ces fichiers d’exemple (pour que vous puissiez les consulter avant de travailler avec eux)&#xa0;?</translation>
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
</TS>
