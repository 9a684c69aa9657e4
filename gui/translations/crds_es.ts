<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>crds</name>
    <message>
        <source>Completely Remove Documents From Storage Drives</source>
        <translation>Eliminar por completo documentos de unidades de almacenamiento</translation>
    </message>
    <message>
        <source>Completely Remove Documents From Storage</source>
        <translation>Eliminar por completo documentos del almacenamiento</translation>
    </message>
</context>
<context>
    <name>crds::AddFiles</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Añadir archivo(s) – Mantenga Ctrl o Mayús para seleccionar varios archivos</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Todos los archivos</translation>
    </message>
</context>
<context>
    <name>crds::AddFolder</name>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Escriba la extensión de los archivos que desea cargar:<byte value="xd"/><byte value="xd"/>(* para todos los archivos, txt para todos los archivos txt, doc para todos los archivos doc, etc.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Seleccione una carpeta:</translation>
    </message>
</context>
<context>
    <name>crds::ClosingMessage</name>
    <message>
        <source>Done.</source>
        <translation>Terminado.</translation>
    </message>
    <message>
        <source>Stopped. %1 file was deleted.</source>
        <extracomment>%1 a count of 1</extracomment>
        <translation>Detenido. Se ha eliminado %1 archivo.</translation>
    </message>
    <message>
        <source>Stopped. %1 files were deleted.</source>
        <extracomment>%1 a count other than 1</extracomment>
        <translation>Detenido. Se han eliminado %1 archivos.</translation>
    </message>
    <message>
        <source>%1 file was deleted without being overwritten:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 archivo se ha eliminado sin haberse sobrescrito:</translation>
    </message>
    <message>
        <source>%1 files were deleted without being overwritten:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 archivos se han eliminado sin haberse sobrescrito:</translation>
    </message>
    <message>
        <source>%1 file was overwritten, but the file system kept its old content elsewhere:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 archivo se ha sobrescrito, pero el sistema de archivos ha conservado su contenido anterior en otro lugar:</translation>
    </message>
    <message>
        <source>%1 files were overwritten, but the file system kept their old content elsewhere:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 archivos se han sobrescrito, pero el sistema de archivos ha conservado su contenido anterior en otro lugar:</translation>
    </message>
    <message>
        <source>%1 file could not be deleted:</source>
        <extracomment>%1 a count of 1; the file&apos;s name follows on the next line</extracomment>
        <translation>%1 archivo no se ha podido eliminar:</translation>
    </message>
    <message>
        <source>%1 files could not be deleted:</source>
        <extracomment>%1 a count other than 1; the files&apos; names follow, one a line</extracomment>
        <translation>%1 archivos no se han podido eliminar:</translation>
    </message>
    <message>
        <source>and %1 more.</source>
        <extracomment>after the first names of a group: %1 how many more there are</extracomment>
        <translation>y %1 más.</translation>
    </message>
    <message>
        <source>Not verified for %1 file: its file system does not tell where it writes.</source>
        <extracomment>%1 a count of 1</extracomment>
        <translation>No se ha podido verificar %1 archivo: su sistema de archivos no indica dónde escribe.</translation>
    </message>
    <message>
        <source>Not verified for %1 files: their file system does not tell where it writes.</source>
        <extracomment>%1 a count other than 1</extracomment>
        <translation>No se han podido verificar %1 archivos: su sistema de archivos no indica dónde escribe.</translation>
    </message>
    <message>
        <source>Not verified for %1 file: its file system (%2) does not tell where it writes.</source>
        <extracomment>%1 a count of 1, %2 the file system&apos;s type (tmpfs, for instance)</extracomment>
        <translation>No se ha podido verificar %1 archivo: su sistema de archivos (%2) no indica dónde escribe.</translation>
    </message>
    <message>
        <source>Not verified for %1 files: their file system (%2) does not tell where it writes.</source>
        <extracomment>%1 a count other than 1, %2 the file systems&apos; types, separated by commas</extracomment>
        <translation>No se han podido verificar %1 archivos: su sistema de archivos (%2) no indica dónde escribe.</translation>
    </message>
    <message>
        <source>Note: flash storage (a solid-state drive, a memory card or a USB stick) may keep old copies of blocks internally, out of reach of ordinary reads.</source>
        <translation>Nota: el almacenamiento flash (una unidad de estado sólido, una tarjeta de memoria o una memoria USB) puede conservar internamente copias antiguas de bloques, fuera del alcance de las lecturas normales.</translation>
    </message>
</context>
<context>
    <name>crds::DeletionRun</name>
    <message>
        <source>No files added.</source>
        <translation>No se ha añadido ningún archivo.</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete these files PERMANENTLY?</source>
        <translation>¿Seguro que desea eliminar estos archivos DEFINITIVAMENTE?</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Eliminar archivo</translation>
    </message>
</context>
<context>
    <name>crds::ErrorReport</name>
    <message>
        <source>%1<byte value="xd"/>
in %2 at line %3<byte value="xd"/><byte value="xd"/>Please email screenshot of this message to %4</source>
        <extracomment>%1 the failure, %2 where it happened (a handler&apos;s name), %3 the statement number, %4 the support address</extracomment>
        <translation>%1<byte value="xd"/>
en %2 en la línea %3<byte value="xd"/><byte value="xd"/>Envíe una captura de pantalla de este mensaje por correo electrónico a %4</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Error de la aplicación</translation>
    </message>
</context>
<context>
    <name>crds::Form1</name>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Arrastre y suelte archivos aquí. Haga doble clic en un elemento para quitarlo. Desplace la barra a la derecha, fuera de la ventana, para ver los nombres completos.</translation>
    </message>
    <message>
        <source>File(s)</source>
        <translation>Archivo(s)</translation>
    </message>
    <message>
        <source>&amp;Start Deleting File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Iniciar el borrado de archivo(s)</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Detener</translation>
    </message>
    <message>
        <source>&amp;Add File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Añadir archivo(s)</translation>
    </message>
    <message>
        <source>Add All File(s) In &amp;Folder</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Añadir &amp;carpeta completa</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Vaciar lista</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Cargar archivos de &amp;ejemplo</translation>
    </message>
    <message>
        <source>Files to destroy</source>
        <translation>Archivos que destruir</translation>
    </message>
    <message>
        <source>The arrow keys move through the files; Delete takes the selected file off the list and leaves the file itself alone.</source>
        <translation>Las teclas de flecha recorren los archivos; Supr quita el archivo seleccionado de la lista y no toca el archivo en sí.</translation>
    </message>
    <message>
        <source>Progress of the run</source>
        <translation>Progreso de la operación</translation>
    </message>
    <message>
        <source>How much of the deletion run is done, in percent.</source>
        <translation>Cuánto del borrado se ha completado, en porcentaje.</translation>
    </message>
    <message>
        <source>Choose files to add to the list.</source>
        <translation>Elegir archivos para añadirlos a la lista.</translation>
    </message>
    <message>
        <source>Choose a folder and an extension; the folder&apos;s files with that extension, subfolders included, are added to the list.</source>
        <translation>Elegir una carpeta y una extensión; los archivos de la carpeta con esa extensión, subcarpetas incluidas, se añaden a la lista.</translation>
    </message>
    <message>
        <source>Empty the list. No file is touched.</source>
        <translation>Vaciar la lista. No se toca ningún archivo.</translation>
    </message>
    <message>
        <source>Add the sample files that come with the program to the list, to try it on.</source>
        <translation>Añadir a la lista los archivos de ejemplo que trae el programa, para probarlo.</translation>
    </message>
    <message>
        <source>Stop the run once the file at hand is done. Esc does the same.</source>
        <translation>Detener la operación cuando termine el archivo en curso. Esc hace lo mismo.</translation>
    </message>
    <message>
        <source>Destroy every file on the list, after a question.</source>
        <translation>Destruir todos los archivos de la lista, tras una pregunta.</translation>
    </message>
</context>
<context>
    <name>crds::FreeSpaceWipe</name>
    <message>
        <source>Wipe the free space of this file system now?</source>
        <translation>¿Borrar ahora el espacio libre de este sistema de archivos?</translation>
    </message>
    <message>
        <source>Wipe the free space of these file systems now?</source>
        <translation>¿Borrar ahora el espacio libre de estos sistemas de archivos?</translation>
    </message>
    <message>
        <source>Until it ends the disk is full: other programs may fail to write meanwhile.</source>
        <translation>Hasta que termine, el disco estará lleno: otros programas podrían no poder escribir mientras tanto.</translation>
    </message>
</context>
<context>
    <name>crds::KeptContent</name>
    <message>
        <source>The file is on %1: its old content will stay on the drive.</source>
        <extracomment>%1 the kind of file system (one of the kinds below)</extracomment>
        <translation>El archivo está en %1: su contenido anterior permanecerá en la unidad.</translation>
    </message>
    <message>
        <source>%1 of the %2 files is on %3: its old content will stay on the drive.</source>
        <extracomment>%1 how many (1) of the %2 listed files, %3 the kind of file system</extracomment>
        <translation>%1 de los %2 archivos está en %3: su contenido anterior permanecerá en la unidad.</translation>
    </message>
    <message>
        <source>%1 of the %2 files are on %3: their old content will stay on the drive.</source>
        <extracomment>%1 how many (not 1) of the %2 listed files, %3 the kind of file system</extracomment>
        <translation>%1 de los %2 archivos están en %3: su contenido anterior permanecerá en la unidad.</translation>
    </message>
    <message>
        <source>The file cannot be overwritten in place (%1): its old content will stay on the drive.</source>
        <extracomment>%1 the reasons (English, as &quot;btrfs: copy-on-write&quot;), separated by &quot;; &quot;</extracomment>
        <translation>El archivo no se puede sobrescribir en su sitio (%1): su contenido anterior permanecerá en la unidad.</translation>
    </message>
    <message>
        <source>%1 of the %2 files cannot be overwritten in place (%3): its old content will stay on the drive.</source>
        <extracomment>%1 how many (1) of the %2 listed files, %3 the reasons</extracomment>
        <translation>%1 de los %2 archivos no se puede sobrescribir en su sitio (%3): su contenido anterior permanecerá en la unidad.</translation>
    </message>
    <message>
        <source>%1 of the %2 files cannot be overwritten in place (%3): their old content will stay on the drive.</source>
        <extracomment>%1 how many (not 1) of the %2 listed files, %3 the reasons</extracomment>
        <translation>%1 de los %2 archivos no se pueden sobrescribir en su sitio (%3): su contenido anterior permanecerá en la unidad.</translation>
    </message>
    <message>
        <source>a copy-on-write file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un sistema de archivos de copia en escritura</translation>
    </message>
    <message>
        <source>a log-structured file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un sistema de archivos estructurado en registro</translation>
    </message>
    <message>
        <source>a file system that keeps copies of file content in its journal</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un sistema de archivos que guarda copias del contenido de los archivos en su diario</translation>
    </message>
    <message>
        <source>a network file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un sistema de archivos de red</translation>
    </message>
    <message>
        <source>a FUSE file system</source>
        <extracomment>a kind of file system, put in for %1 or %3 above (&quot;is on ...&quot;)</extracomment>
        <translation>un sistema de archivos FUSE</translation>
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
        <translation>1 archivo de una operación interrumpida el %1 sigue en el disco, sobrescrito en parte, como:%2

¿Terminar de destruirlo?</translation>
    </message>
    <message>
        <source>%3 files from a run that was interrupted on %1 are still on the disk, partly overwritten, as:%2

Finish destroying them?</source>
        <translation>%3 archivos de una operación interrumpida el %1 siguen en el disco, sobrescritos en parte, como:%2

¿Terminar de destruirlos?</translation>
    </message>
</context>
<context>
    <name>crds::SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>¿Desea que este programa abra la carpeta donde se guardan estos archivos de ejemplo (para que pueda verlos antes de trabajar con ellos)?</translation>
    </message>
</context>
<context>
    <name>crds::SaveReport</name>
    <message>
        <source>Save Report</source>
        <translation>Guardar informe</translation>
    </message>
    <message>
        <source>JSON Files (*.json)|*.json|</source>
        <translation>Archivos JSON (*.json)|*.json|</translation>
    </message>
    <message>
        <source>The report was saved as %1.</source>
        <translation>El informe se ha guardado como %1.</translation>
    </message>
    <message>
        <source>The report could not be saved: %1</source>
        <translation>No se pudo guardar el informe: %1</translation>
    </message>
</context>
<context>
    <name>crds::Splash</name>
    <message>
        <source>Hide this at next startup</source>
        <extracomment>caption: one &amp;</extracomment>
        <translation>&amp;Ocultar en el próximo inicio</translation>
    </message>
</context>
<context>
    <name>crds::UiServices</name>
    <message>
        <source>Save Report…</source>
        <translation>Guardar informe…</translation>
    </message>
</context>
</TS>
