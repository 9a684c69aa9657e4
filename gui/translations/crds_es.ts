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
        <source>Start Deleting File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Iniciar el borrado de archivo(s)</translation>
    </message>
    <message>
        <source>Stop</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Detener</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Arrastre y suelte archivos aquí. Haga doble clic en un elemento para quitarlo. Desplace la barra a la derecha, fuera de la ventana, para ver los nombres completos.</translation>
    </message>
    <message>
        <source>Add File(s)</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Añadir archivo(s)</translation>
    </message>
    <message>
        <source>Add All File(s) In Folder</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Añadir &amp;carpeta completa</translation>
    </message>
    <message>
        <source>Clear List</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>&amp;Vaciar lista</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <extracomment>caption: one &amp;, its letter unique among the window&apos;s captions</extracomment>
        <translation>Cargar archivos de &amp;ejemplo</translation>
    </message>
    <message>
        <source>File(s)</source>
        <translation>Archivo(s)</translation>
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
    <name>crds::SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>¿Desea que este programa abra la carpeta donde se guardan estos archivos de ejemplo (para que pueda verlos antes de trabajar con ellos)?</translation>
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
</TS>
