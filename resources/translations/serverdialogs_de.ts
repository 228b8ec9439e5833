<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ServerDialogs</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Server Error</source>
        <translation>Serverfehler</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unbekannter Fehler.</translation>
    </message>
    <message>
        <source>Updating the Sorvik configuration has timed out.</source>
        <translation>Bei der Aktualisierung der Sorvik-Konfiguration ist eine Zeitüberschreitung aufgetreten.</translation>
    </message>
    <message>
        <source>Incorrect parameter value.</source>
        <translation>Ungültiger Parameterwert.</translation>
    </message>
    <message>
        <source>Enter an integer between %1d and %2d.</source>
        <translation>Geben Sie eine ganze Zahl zwischen %1d und %2d ein.</translation>
    </message>
    <message>
        <source>Add Search Area</source>
        <translation>Suchbereich hinzufügen</translation>
    </message>
    <message>
        <source>Edit Search Area</source>
        <translation>Suchbereich bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Alias name:</source>
        <translation>&amp;Aliasname:</translation>
    </message>
    <message>
        <source>&amp;Path:</source>
        <translation>&amp;Pfad:</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Choose a Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Select data repository path:</source>
        <translation>Pfad der Datenablage auswählen:</translation>
    </message>
    <message>
        <source>Enter a valid search area path.</source>
        <translation>Geben Sie einen gültigen Pfad für den Suchbereich ein.</translation>
    </message>
    <message>
        <source>The path to the specified folder is not valid.
Do you really want to use this path?</source>
        <translation>Der Pfad zum angegebenen Ordner ist ungültig.
Möchten Sie diesen Pfad wirklich verwenden?</translation>
    </message>
    <message>
        <source>Remote Search Area selected</source>
        <translation>Entfernter Suchbereich ausgewählt</translation>
    </message>
    <message>
        <source>Indexing a network folder or file share can increase network traffic and file server load.
If a network folder is indexed by several Sorviks, you should consider instead sharing one search index by using the Sorvik Server Edition.
Refer to the Help pages under topic Sorvik Server Edition for more information.</source>
        <translation>Das Indizieren eines Netzwerkordners oder einer Dateifreigabe kann den Netzwerkverkehr und die Last des Dateiservers erhöhen.
Wenn ein Netzwerkordner von mehreren Sorviks indiziert wird, sollten Sie stattdessen erwägen, mit der Sorvik Server Edition einen gemeinsamen Suchindex zu nutzen.
Weitere Informationen finden Sie in der Hilfe unter dem Thema „Sorvik Server Edition“.</translation>
    </message>
    <message>
        <source>Creating a search area using the path %1s is not allowed. Contact your system&apos;s administrator for more information.</source>
        <translation>Das Erstellen eines Suchbereichs mit dem Pfad %1s ist nicht zulässig. Weitere Informationen erhalten Sie von Ihrem Systemadministrator.</translation>
    </message>
    <message>
        <source>An element with the name %1s already exists.</source>
        <translation>Ein Element mit dem Namen %1s ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>A search area with the full path %1s already exists.</source>
        <translation>Ein Suchbereich mit dem vollständigen Pfad %1s ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>The specified folder is in the search area %1s.</source>
        <translation>Der angegebene Ordner liegt im Suchbereich %1s.</translation>
    </message>
    <message>
        <source>The specified path contains search areas. These search areas will automatically be removed if you add the specified folder to the search areas. The settings for the excluded folders will be replaced by this folder if you turn it into a search area. Excluded folders will become part of the new search area. Do you want to add this folder to the search areas?</source>
        <translation>Der angegebene Pfad enthält Suchbereiche. Diese Suchbereiche werden automatisch entfernt, wenn Sie den angegebenen Ordner zu den Suchbereichen hinzufügen. Die Einstellungen der ausgeschlossenen Ordner werden durch diesen Ordner ersetzt, wenn Sie ihn zu einem Suchbereich machen. Ausgeschlossene Ordner werden Teil des neuen Suchbereichs. Möchten Sie diesen Ordner zu den Suchbereichen hinzufügen?</translation>
    </message>
    <message>
        <source>Automatic Indexing Triggered By</source>
        <translation>Automatische Indizierung ausgelöst durch</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Keine</translation>
    </message>
    <message>
        <source>&amp;Data file changes</source>
        <translation>Änderungen an &amp;Datendateien</translation>
    </message>
    <message>
        <source>Updates the index at the time specified in the scheduler.</source>
        <translation>Aktualisiert den Index zu der im Zeitplan festgelegten Zeit.</translation>
    </message>
    <message>
        <source>Updates the index immediately when files are created or modified.</source>
        <translation>Aktualisiert den Index sofort, wenn Dateien erstellt oder geändert werden.</translation>
    </message>
    <message>
        <source>If you exclude a folder from the search areas, you can no longer search for data in this folder. Do you really want to exclude the folder: %1s?</source>
        <translation>Wenn Sie einen Ordner aus den Suchbereichen ausschließen, können Sie in diesem Ordner nicht mehr nach Daten suchen. Möchten Sie den Ordner wirklich ausschließen: %1s?</translation>
    </message>
    <message>
        <source>If you remove a search area, you can no longer search for data in this folder. Updating the index may take some time and you will not be able to use the Sorvik during that time. Do you really want to remove the search area: %1s?</source>
        <translation>Wenn Sie einen Suchbereich entfernen, können Sie in diesem Ordner nicht mehr nach Daten suchen. Das Aktualisieren des Index kann einige Zeit dauern, und Sie können den Sorvik währenddessen nicht verwenden. Möchten Sie den Suchbereich wirklich entfernen: %1s?</translation>
    </message>
    <message>
        <source>Sorvik Properties</source>
        <translation>Sorvik-Eigenschaften</translation>
    </message>
    <message>
        <source>Configure %1s</source>
        <translation>%1s konfigurieren</translation>
    </message>
    <message>
        <source>My Sorvik</source>
        <translation>Mein Sorvik</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>&amp;Importieren...</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>Error while reading the Sorvik configuration. Try to restart the Sorvik.</source>
        <translation>Fehler beim Lesen der Sorvik-Konfiguration. Versuchen Sie, den Sorvik neu zu starten.</translation>
    </message>
    <message>
        <source>Search Areas</source>
        <translation>Suchbereiche</translation>
    </message>
    <message>
        <source>Parselets</source>
        <translation>Parselets</translation>
    </message>
    <message>
        <source>File Extensions</source>
        <translation>Dateierweiterungen</translation>
    </message>
    <message>
        <source>Indexer</source>
        <translation>Indizierung</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>An error has occurred while writing the Sorvik configuration.</source>
        <translation>Beim Schreiben der Sorvik-Konfiguration ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Configuring Sorvik...</source>
        <translation>Sorvik wird konfiguriert...</translation>
    </message>
    <message>
        <source>Importing a Sorvik configuration may take some time and you will not be able to use the Sorvik during that time. Do you want to continue?</source>
        <translation>Das Importieren einer Sorvik-Konfiguration kann einige Zeit dauern, und Sie können den Sorvik währenddessen nicht verwenden. Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Sorvik Configuration (*.skc)|*.skc||</source>
        <translation>Sorvik-Konfiguration (*.skc)|*.skc||</translation>
    </message>
    <message>
        <source>An error has occurred while importing the Sorvik configuration.</source>
        <translation>Beim Importieren der Sorvik-Konfiguration ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>An error has occurred while exporting the Sorvik configuration.</source>
        <translation>Beim Exportieren der Sorvik-Konfiguration ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Exclude Subfolder</source>
        <translation>Unterordner ausschließen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Add Search Area...</source>
        <translation>Suchbereich hinzufügen...</translation>
    </message>
    <message>
        <source>Exclude Subfolder...</source>
        <translation>Unterordner ausschließen...</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Explore...</source>
        <translation>Im Dateimanager öffnen...</translation>
    </message>
    <message>
        <source>Select folder to exclude:</source>
        <translation>Auszuschließenden Ordner auswählen:</translation>
    </message>
    <message>
        <source>It is not possible to exclude an entire search area.</source>
        <translation>Ein ganzer Suchbereich kann nicht ausgeschlossen werden.</translation>
    </message>
    <message>
        <source>The folder with the path %1s has already been excluded from the search areas.</source>
        <translation>Der Ordner mit dem Pfad %1s ist bereits aus den Suchbereichen ausgeschlossen.</translation>
    </message>
    <message>
        <source>Opening the folder in Explorer has caused an error.</source>
        <translation>Beim Öffnen des Ordners im Dateimanager ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>The folder %1s does not lie in the search area %2s.</source>
        <translation>Der Ordner %1s liegt nicht im Suchbereich %2s.</translation>
    </message>
    <message>
        <source>&amp;Automatic indexing triggered by:</source>
        <translation>&amp;Automatisch indizieren bei:</translation>
    </message>
    <message>
        <source>Idle time &amp;before indexing [s]:</source>
        <translation>Leerlaufzeit &amp;vor der Indizierung [s]:</translation>
    </message>
    <message>
        <source>&amp;Timeout per file [s]:</source>
        <translation>&amp;Zeitlimit pro Datei [s]:</translation>
    </message>
    <message>
        <source> Indexing Schedule </source>
        <translation> Indizierungszeitplan </translation>
    </message>
    <message>
        <source>&amp;Recurrence:</source>
        <translation>&amp;Wiederholung:</translation>
    </message>
    <message>
        <source>&amp;Start time:</source>
        <translation>&amp;Startzeit:</translation>
    </message>
    <message>
        <source>&amp;Weekday:</source>
        <translation>Wochen&amp;tag:</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Stündlich</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>A search can only return data that has been indexed.
Setting the scheduler to &quot;Never&quot; could lead to search results which are not up-to-date.</source>
        <translation>Eine Suche kann nur Daten finden, die indiziert wurden.
Wenn Sie den Zeitplan auf „Nie“ setzen, sind Suchergebnisse möglicherweise nicht aktuell.</translation>
    </message>
    <message>
        <source>The index is updated as soon as you exit the dialog box with OK.</source>
        <translation>Der Index wird beim Schließen mit OK aktualisiert.</translation>
    </message>
    <message>
        <source>Start &amp;Now</source>
        <translation>&amp;Jetzt starten</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Data file changes</source>
        <translation>Änderungen an Datendateien</translation>
    </message>
    <message>
        <source>Index &amp;location:</source>
        <translation>&amp;Speicherort des Index:</translation>
    </message>
    <message>
        <source> Timeouts </source>
        <translation> Zeitlimits </translation>
    </message>
    <message>
        <source>Browse and &amp;connection timeout [s]:</source>
        <translation>&amp;Zeitlimit für Durchsuchen und Verbindung [s]:</translation>
    </message>
    <message>
        <source>&amp;Query timeout [s]:</source>
        <translation>Zeitlimit für &amp;Abfragen [s]:</translation>
    </message>
    <message>
        <source>Timeouts must be between %1d and %2d.</source>
        <translation>Zeitlimits müssen zwischen %1d und %2d liegen.</translation>
    </message>
    <message>
        <source>Changing the index location may take some time and you will not be able to use the Sorvik during the optimization process.</source>
        <translation>Das Ändern des Speicherorts des Index kann einige Zeit dauern, und Sie können den Sorvik während der Optimierung nicht verwenden.</translation>
    </message>
    <message>
        <source>The specified index path is too long. The index path is limited to %1d characters.</source>
        <translation>Der angegebene Indexpfad ist zu lang. Der Indexpfad ist auf %1d Zeichen begrenzt.</translation>
    </message>
    <message>
        <source>There is not enough disk space to change the index path. The index requires at least %1s of free disc space in %2s.</source>
        <translation>Der Speicherplatz reicht nicht aus, um den Indexpfad zu ändern. Der Index benötigt mindestens %1s freien Speicherplatz in %2s.</translation>
    </message>
    <message>
        <source>%1s KB</source>
        <translation>%1s KB</translation>
    </message>
    <message>
        <source>%1s MB</source>
        <translation>%1s MB</translation>
    </message>
    <message>
        <source>%1s GB</source>
        <translation>%1s GB</translation>
    </message>
    <message>
        <source>.</source>
        <translation>,</translation>
    </message>
    <message>
        <source>,</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Reset My Sorvik</source>
        <translation>Mein Sorvik zurücksetzen</translation>
    </message>
    <message>
        <source>Entire index and &amp;configuration</source>
        <translation>Gesamter Index und &amp;Konfiguration</translation>
    </message>
    <message>
        <source>Entire &amp;index</source>
        <translation>Gesamter &amp;Index</translation>
    </message>
    <message>
        <source>Files with indexing &amp;timeout</source>
        <translation>Dateien mit &amp;Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Files with indexing &amp;failure</source>
        <translation>Dateien mit Indizierungs&amp;fehler</translation>
    </message>
    <message>
        <source>The Sorvik configuration will be reset to default values. The files must be re-indexed before they can be returned in a search. Re-indexing may take some time. Do you want to reset the Sorvik configuration?</source>
        <translation>Die Sorvik-Konfiguration wird auf die Standardwerte zurückgesetzt. Die Dateien müssen neu indiziert werden, bevor eine Suche sie finden kann. Das Neuindizieren kann einige Zeit dauern. Möchten Sie die Sorvik-Konfiguration zurücksetzen?</translation>
    </message>
    <message>
        <source>The files must be re-indexed before they can be returned in a search. Re-indexing may take some time. Do you want to reset the Sorvik index?</source>
        <translation>Die Dateien müssen neu indiziert werden, bevor eine Suche sie finden kann. Das Neuindizieren kann einige Zeit dauern. Möchten Sie den Sorvik-Index zurücksetzen?</translation>
    </message>
    <message>
        <source>Resetting files with index timeout or index failure is possible for a running Sorvik only.</source>
        <translation>Dateien mit Zeitüberschreitung oder Fehler beim Indizieren können nur bei einem laufenden Sorvik zurückgesetzt werden.</translation>
    </message>
    <message>
        <source>Resetting files with index timeout or index failure is not possible for Sorvik version 2.0 and earlier.</source>
        <translation>Dateien mit Zeitüberschreitung oder Fehler beim Indizieren können bei Sorvik Version 2.0 und älter nicht zurückgesetzt werden.</translation>
    </message>
    <message>
        <source>The specified files must be re-indexed before they can be returned in a search. Re-indexing can be time-consuming. Do you want to reset the specified files?</source>
        <translation>Die angegebenen Dateien müssen neu indiziert werden, bevor eine Suche sie finden kann. Das Neuindizieren kann zeitaufwendig sein. Möchten Sie die angegebenen Dateien zurücksetzen?</translation>
    </message>
    <message>
        <source>An error has occurred while resetting the Sorvik.</source>
        <translation>Beim Zurücksetzen des Sorvik ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Activate Parselet for the Sorvik:</source>
        <translation>Parselets für den Sorvik aktivieren:</translation>
    </message>
    <message>
        <source>Parselet Name</source>
        <translation>Parselet-Name</translation>
    </message>
    <message>
        <source>Select All Parselets</source>
        <translation>Alle Parselets auswählen</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Alle abwählen</translation>
    </message>
    <message>
        <source>Reindex Parselet</source>
        <translation>Parselet neu indizieren</translation>
    </message>
    <message>
        <source>Server Information</source>
        <translation>Serverinformation</translation>
    </message>
    <message>
        <source>The Sorvik starts reindexing the files with the selected Parselet (%1s) after you close this dialog box with OK.</source>
        <translation>Der Sorvik beginnt mit dem Neuindizieren der Dateien des ausgewählten Parselets (%1s), sobald Sie dieses Dialogfeld mit OK schließen.</translation>
    </message>
    <message>
        <source>The Sorvik starts reindexing the files with the selected Parselets (%1s) after you close this dialog box with OK.</source>
        <translation>Der Sorvik beginnt mit dem Neuindizieren der Dateien der ausgewählten Parselets (%1s), sobald Sie dieses Dialogfeld mit OK schließen.</translation>
    </message>
    <message>
        <source>Inde&amp;xable extensions:</source>
        <translation>In&amp;dizierbare Erweiterungen:</translation>
    </message>
    <message>
        <source>&amp;Non-indexable extensions:</source>
        <translation>&amp;Nicht indizierbar:</translation>
    </message>
    <message>
        <source>&amp;Parselets priority list:</source>
        <translation>&amp;Prioritätenliste der Parselets:</translation>
    </message>
    <message>
        <source>Cannot index file content</source>
        <translation>Dateiinhalt kann nicht indiziert werden</translation>
    </message>
    <message>
        <source>Raise Parselet Priority</source>
        <translation>Priorität des Parselets erhöhen</translation>
    </message>
    <message>
        <source>Lower Parselet Priority</source>
        <translation>Priorität des Parselets senken</translation>
    </message>
    <message>
        <source>Optimize Custom Properties for %1s</source>
        <translation>Benutzerdefinierte Eigenschaften für %1s optimieren</translation>
    </message>
    <message>
        <source>&amp;Optimize All</source>
        <translation>&amp;Alle optimieren</translation>
    </message>
    <message>
        <source>An error has occurred while reading the Sorvik configuration. Try to restart the Sorvik.</source>
        <translation>Beim Lesen der Sorvik-Konfiguration ist ein Fehler aufgetreten. Versuchen Sie, den Sorvik neu zu starten.</translation>
    </message>
    <message>
        <source>Optimizing properties has caused an error.</source>
        <translation>Beim Optimieren der Eigenschaften ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Optimizing Properties...</source>
        <translation>Eigenschaften werden optimiert...</translation>
    </message>
    <message>
        <source>Indexing has not yet completed. Property lists may be incomplete.</source>
        <translation>Die Indizierung ist noch nicht abgeschlossen. Die Eigenschaftslisten sind möglicherweise unvollständig.</translation>
    </message>
    <message>
        <source>You have optimized custom properties which are no longer in the index. Do you want to switch the status for these properties back to &quot;not optimized&quot;?</source>
        <translation>Sie haben benutzerdefinierte Eigenschaften optimiert, die nicht mehr im Index enthalten sind. Möchten Sie den Status dieser Eigenschaften auf „nicht optimiert“ zurücksetzen?</translation>
    </message>
    <message>
        <source>Added %1d channel properties, %2d group properties, and %3d file properties for optimization.</source>
        <translation>%1d Kanaleigenschaften, %2d Gruppeneigenschaften und %3d Dateieigenschaften zur Optimierung hinzugefügt.</translation>
    </message>
    <message>
        <source>No properties added for optimization.</source>
        <translation>Keine Eigenschaften zur Optimierung hinzugefügt.</translation>
    </message>
    <message>
        <source>eng</source>
        <translation>eng</translation>
    </message>
    <message>
        <source>Optimized</source>
        <translation>Optimiert</translation>
    </message>
    <message>
        <source>Not Optimized</source>
        <translation>Nicht optimiert</translation>
    </message>
    <message>
        <source>Show occurrences of custom properties</source>
        <translation>Vorkommen benutzerdefinierter Eigenschaften anzeigen</translation>
    </message>
    <message>
        <source>Refresh occurrences of custom properties</source>
        <translation>Vorkommen benutzerdefinierter Eigenschaften aktualisieren</translation>
    </message>
    <message>
        <source>Updating occurrences. This may take some time.</source>
        <translation>Vorkommen werden aktualisiert. Dies kann einige Zeit dauern.</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Eigenschaft</translation>
    </message>
    <message>
        <source>Property (#)</source>
        <translation>Eigenschaft (#)</translation>
    </message>
    <message>
        <source>Optimization</source>
        <translation>Optimierung</translation>
    </message>
    <message>
        <source>Data Type</source>
        <translation>Datentyp</translation>
    </message>
    <message>
        <source>%1s (%2d)</source>
        <translation>%1s (%2d)</translation>
    </message>
    <message>
        <source>No custom properties available.</source>
        <translation>Keine benutzerdefinierten Eigenschaften vorhanden.</translation>
    </message>
    <message>
        <source>Not optimized</source>
        <translation>Nicht optimiert</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>Ganzzahl</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>Numerisch</translation>
    </message>
    <message>
        <source>String</source>
        <translation>Zeichenkette</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Default datatype</source>
        <translation>Standarddatentyp</translation>
    </message>
    <message>
        <source>the server API library has no Sorvik object for this connection</source>
        <translation>die Server-API-Bibliothek hat kein Sorvik-Objekt für diese Verbindung</translation>
    </message>
    <message>
        <source>the Sorvik&apos;s server is not running</source>
        <translation>der Server des Sorvik läuft nicht</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Custom Properties</source>
        <translation>Benutzerdefinierte Eigenschaften</translation>
    </message>
    <message>
        <source>cannot be switched on or off</source>
        <translation>kann nicht ein- oder ausgeschaltet werden</translation>
    </message>
    <message>
        <source>marked for reindexing</source>
        <translation>zum Neuindizieren vorgemerkt</translation>
    </message>
</context>
</TS>
