<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
    <context>
        <name>Lumivane</name>
        <message>
            <source>Stack</source>
            <translation>Stack</translation>
        </message>
        <message>
            <source>Wavelet</source>
            <translation>Wavelet</translation>
        </message>
        <message>
            <source>Finalize</source>
            <translation>Fertigstellen</translation>
        </message>
        <message>
            <source>About</source>
            <translation>Über</translation>
        </message>
        <message>
            <source>&lt;h2&gt;Lumivane V6&lt;/h2&gt;&lt;p&gt;Sharp images from telescope videos of the Moon, the Sun and the planets.&lt;/p&gt;&lt;p&gt;GPL-3.0-or-later&lt;/p&gt;</source>
            <translation>&lt;h2&gt;Lumivane V6&lt;/h2&gt;&lt;p&gt;Scharfe Bilder aus Teleskopvideos von Mond, Sonne und Planeten.&lt;/p&gt;&lt;p&gt;GPL-3.0-or-later&lt;/p&gt;</translation>
        </message>
        <message>
            <source>Language</source>
            <translation>Sprache</translation>
        </message>
        <message>
            <source>Colours</source>
            <translation>Farben</translation>
        </message>
        <message>
            <source>Finishing tools work on the sharpened image</source>
            <translation>Die Nachbearbeitungswerkzeuge arbeiten mit dem geschärften Bild</translation>
        </message>
        <message>
            <source>Save the sharpened and finished image</source>
            <translation>Das geschärfte und fertige Bild speichern</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Speichern</translation>
        </message>
        <message>
            <source>RGB Align</source>
            <translation>RGB ausrichten</translation>
        </message>
        <message>
            <source>Compare</source>
            <translation>Vergleichen</translation>
        </message>
        <message>
            <source>Denoise</source>
            <translation>Entrauschen</translation>
        </message>
        <message>
            <source>Zoom</source>
            <translation>Zoom</translation>
        </message>
        <message>
            <source>Gamma</source>
            <translation>Gamma</translation>
        </message>
        <message>
            <source>Histogram</source>
            <translation>Histogramm</translation>
        </message>
        <message>
            <source>RGB Balance</source>
            <translation>RGB-Balance</translation>
        </message>
        <message>
            <source>Filter</source>
            <translation>Filter</translation>
        </message>
        <message>
            <source>Mask</source>
            <translation>Maske</translation>
        </message>
        <message>
            <source>Flip/Rotate</source>
            <translation>Spiegeln/Drehen</translation>
        </message>
        <message>
            <source>Line graph</source>
            <translation>Liniendiagramm</translation>
        </message>
        <message>
            <source>LRGB mix</source>
            <translation>LRGB-Mischung</translation>
        </message>
        <message>
            <source>Sharpening</source>
            <translation>Schärfen</translation>
        </message>
        <message>
            <source>Default filter</source>
            <translation>Standardfilter</translation>
        </message>
        <message>
            <source>Gaussian</source>
            <translation>Gauß</translation>
        </message>
        <message>
            <source>Auto Process</source>
            <translation>Automatisch bearbeiten</translation>
        </message>
        <message>
            <source>Process</source>
            <translation>Bearbeiten</translation>
        </message>
        <message>
            <source>Press Process to apply the layer settings</source>
            <translation>Klicken Sie auf „Bearbeiten“, um die Ebeneneinstellungen anzuwenden</translation>
        </message>
        <message>
            <source>Sharpen the whole image, one processing area after the other</source>
            <translation>Das ganze Bild schärfen, einen Bearbeitungsbereich nach dem anderen</translation>
        </message>
        <message>
            <source>Do All</source>
            <translation>Alles bearbeiten</translation>
        </message>
        <message>
            <source>Adds a white band with the name, stack size and wavelet settings</source>
            <translation>Fügt einen weißen Streifen mit Name, Stackgröße und Wavelet-Einstellungen hinzu</translation>
        </message>
        <message>
            <source>Stamp below image</source>
            <translation>Stempel unter dem Bild</translation>
        </message>
        <message>
            <source>Show Processing Area</source>
            <translation>Bearbeitungsbereich anzeigen</translation>
        </message>
        <message>
            <source>Show Full Image</source>
            <translation>Ganzes Bild anzeigen</translation>
        </message>
        <message>
            <source>Colour</source>
            <translation>Farbe</translation>
        </message>
        <message>
            <source>Processing area</source>
            <translation>Bearbeitungsbereich</translation>
        </message>
        <message>
            <source>Preset</source>
            <translation>Voreinstellung</translation>
        </message>
        <message>
            <source>The sharpened image appears here</source>
            <translation>Das geschärfte Bild erscheint hier</translation>
        </message>
        <message>
            <source>Stacking</source>
            <translation>Stacken</translation>
        </message>
        <message>
            <source>When Active processing will be done for Red/Green/Blue layers</source>
            <translation>Wenn aktiv, erfolgt die Bearbeitung getrennt für die Ebenen Rot/Grün/Blau</translation>
        </message>
        <message>
            <source>When Active, stacking will be done using 8 bits to create a larger stacked image</source>
            <translation>Wenn aktiv, wird mit 8 Bit gestackt, um ein größeres Stackbild zu erzeugen</translation>
        </message>
        <message>
            <source>Resampling</source>
            <translation>Neuabtastung</translation>
        </message>
        <message>
            <source>Resample factor</source>
            <translation>Neuabtastungsfaktor</translation>
        </message>
        <message>
            <source>The resamplefactor controls the size of the stacked image</source>
            <translation>Der Neuabtastungsfaktor bestimmt die Größe des Stackbilds</translation>
        </message>
        <message>
            <source>Resample filter</source>
            <translation>Neuabtastungsfilter</translation>
        </message>
        <message>
            <source>When Active, Stacking will be done using drizzling and the drizzlingfactor creating a 2x enlarged final image</source>
            <translation>Wenn aktiv, wird mit Drizzling und dem Drizzling-Faktor gestackt, wodurch ein 2x vergrößertes Endbild entsteht</translation>
        </message>
        <message>
            <source>Drizzling</source>
            <translation>Drizzling</translation>
        </message>
        <message>
            <source>Droplet size</source>
            <translation>Tropfengröße</translation>
        </message>
        <message>
            <source>The drizzlefactor controls the size of the "droplets" during drizzling</source>
            <translation>Der Drizzle-Faktor bestimmt die Größe der „Tropfen“ beim Drizzling</translation>
        </message>
        <message>
            <source>Frames</source>
            <translation>Einzelbilder</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Größe</translation>
        </message>
        <message>
            <source>Nearest points</source>
            <translation>Nächste Punkte</translation>
        </message>
        <message>
            <source>This controls the number of nearby alignpoints used to calculate the position of a pixel in the stacked image</source>
            <translation>Legt fest, wie viele benachbarte Ausrichtpunkte zur Berechnung der Position eines Pixels im Stackbild verwendet werden</translation>
        </message>
        <message>
            <source>When Active this will move the initial alignpoints to the average geometry (default=ON)</source>
            <translation>Wenn aktiv, werden die anfänglichen Ausrichtpunkte auf die mittlere Geometrie verschoben (Standard=EIN)</translation>
        </message>
        <message>
            <source>Correct geometry</source>
            <translation>Geometrie korrigieren</translation>
        </message>
        <message>
            <source>Normalization of frame intensity</source>
            <translation>Normalisierung der Einzelbild-Intensität</translation>
        </message>
        <message>
            <source>When Active this will stretch the image-contrast to use the whole intensity-range (0-255)</source>
            <translation>Wenn aktiv, wird der Bildkontrast gestreckt, um den gesamten Intensitätsbereich (0-255) zu nutzen</translation>
        </message>
        <message>
            <source>Stretch</source>
            <translation>Strecken</translation>
        </message>
        <message>
            <source>Swap Red/Blue Channel</source>
            <translation>Rot-/Blaukanal tauschen</translation>
        </message>
        <message>
            <source>De-rotate images</source>
            <translation>Bilder derotieren</translation>
        </message>
        <message>
            <source>When Active every pixel is sampled at its exact shift (bilinear) instead of the nearest whole pixel</source>
            <translation>Wenn aktiv, wird jedes Pixel an seiner exakten Verschiebung (bilinear) statt am nächsten ganzen Pixel abgetastet</translation>
        </message>
        <message>
            <source>Sub-pixel stacking</source>
            <translation>Subpixel-Stacken</translation>
        </message>
        <message>
            <source>Show stack count</source>
            <translation>Stackanzahl anzeigen</translation>
        </message>
        <message>
            <source>Save the quality of every frame as a list</source>
            <translation>Die Qualität jedes Einzelbilds als Liste speichern</translation>
        </message>
        <message>
            <source>Q-Save</source>
            <translation>Q-Speichern</translation>
        </message>
        <message>
            <source>The stack image appears here after stacking</source>
            <translation>Das Stackbild erscheint hier nach dem Stacken</translation>
        </message>
        <message>
            <source>Processing</source>
            <translation>Verarbeitung</translation>
        </message>
        <message>
            <source>CPUs :</source>
            <translation>CPUs :</translation>
        </message>
        <message>
            <source>Core-setting equals the number of CPUs</source>
            <translation>Die Kerneinstellung entspricht der Anzahl der CPUs</translation>
        </message>
        <message>
            <source>Show Alignment</source>
            <translation>Ausrichtung anzeigen</translation>
        </message>
        <message>
            <source>Play Sounds</source>
            <translation>Töne abspielen</translation>
        </message>
        <message>
            <source>Debayer the image using the debayer-setting</source>
            <translation>Debayering des Bildes gemäß der Debayering-Einstellung</translation>
        </message>
        <message>
            <source>Debayer</source>
            <translation>Debayering</translation>
        </message>
        <message>
            <source>AVI processing</source>
            <translation>AVI-Verarbeitung</translation>
        </message>
        <message>
            <source>Classic</source>
            <translation>Klassisch</translation>
        </message>
        <message>
            <source>New</source>
            <translation>Neu</translation>
        </message>
        <message>
            <source>Alignment</source>
            <translation>Ausrichtung</translation>
        </message>
        <message>
            <source>Press to start image alignment</source>
            <translation>Klicken, um die Bildausrichtung zu starten</translation>
        </message>
        <message>
            <source>Limit</source>
            <translation>Begrenzen</translation>
        </message>
        <message>
            <source>Choose the method to select frames for stacking</source>
            <translation>Wählen Sie die Methode, nach der Einzelbilder zum Stacken ausgewählt werden</translation>
        </message>
        <message>
            <source>Limit by</source>
            <translation>Begrenzen nach</translation>
        </message>
        <message>
            <source>Quality (%)</source>
            <translation>Qualität (%)</translation>
        </message>
        <message>
            <source>Best frames (%)</source>
            <translation>Beste Einzelbilder (%)</translation>
        </message>
        <message>
            <source>Number of frames</source>
            <translation>Anzahl der Einzelbilder</translation>
        </message>
        <message>
            <source>Limit ( X best Frames)</source>
            <translation>Begrenzen ( X beste Einzelbilder)</translation>
        </message>
        <message>
            <source>Percent</source>
            <translation>Prozent</translation>
        </message>
        <message>
            <source>Show</source>
            <translation>Anzeigen</translation>
        </message>
        <message>
            <source>Alignment points window</source>
            <translation>Ausrichtpunkt-Fenster</translation>
        </message>
        <message>
            <source>Show Prefilter</source>
            <translation>Vorfilter anzeigen</translation>
        </message>
        <message>
            <source>Advanced controls</source>
            <translation>Erweiterte Einstellungen</translation>
        </message>
        <message>
            <source>Frame list</source>
            <translation>Einzelbildliste</translation>
        </message>
        <message>
            <source>When Active a graph with alignment information will be available</source>
            <translation>Wenn aktiv, steht ein Diagramm mit Ausrichtungsinformationen zur Verfügung</translation>
        </message>
        <message>
            <source>Registration graph</source>
            <translation>Registrierungsdiagramm</translation>
        </message>
        <message>
            <source>Active options</source>
            <translation>Aktive Optionen</translation>
        </message>
        <message>
            <source>Darkframe</source>
            <translation>Dunkelbild</translation>
        </message>
        <message>
            <source>Flatfield</source>
            <translation>Flatfield</translation>
        </message>
        <message>
            <source>ExtendedAVI</source>
            <translation>Erweitertes AVI</translation>
        </message>
        <message>
            <source>Fit/TIF stretch</source>
            <translation>Fit/TIF-Streckung</translation>
        </message>
        <message>
            <source>Filtering</source>
            <translation>Filterung</translation>
        </message>
        <message>
            <source>Resample</source>
            <translation>Neuabtastung</translation>
        </message>
        <message>
            <source>Region.O.I.</source>
            <translation>Interessenbereich</translation>
        </message>
        <message>
            <source>Presets</source>
            <translation>Voreinstellungen</translation>
        </message>
        <message>
            <source>Estimate</source>
            <translation>Schätzung</translation>
        </message>
        <message>
            <source>Open a recording with Ctrl+O, or drop image files here</source>
            <translation>Öffnen Sie eine Aufnahme mit Strg+O oder ziehen Sie Bilddateien hierher</translation>
        </message>
        <message>
            <source>Use file from Clipboard</source>
            <translation>Datei aus der Zwischenablage verwenden</translation>
        </message>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Datei</translation>
        </message>
        <message>
            <source>File</source>
            <translation>Datei</translation>
        </message>
        <message>
            <source>&amp;View</source>
            <translation>&amp;Ansicht</translation>
        </message>
        <message>
            <source>View</source>
            <translation>Ansicht</translation>
        </message>
        <message>
            <source>Open...</source>
            <translation>Öffnen...</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Öffnen</translation>
        </message>
        <message>
            <source>Recent</source>
            <translation>Zuletzt geöffnet</translation>
        </message>
        <message>
            <source>Save image...</source>
            <translation>Bild speichern...</translation>
        </message>
        <message>
            <source>Save image</source>
            <translation>Bild speichern</translation>
        </message>
        <message>
            <source>&amp;Quit</source>
            <translation>&amp;Beenden</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Beenden</translation>
        </message>
        <message>
            <source>Save Layout</source>
            <translation>Layout speichern</translation>
        </message>
        <message>
            <source>Layouts</source>
            <translation>Layouts</translation>
        </message>
        <message>
            <source>Fit to window</source>
            <translation>An Fenster anpassen</translation>
        </message>
        <message>
            <source>Actual size (100 %)</source>
            <translation>Originalgröße (100 %)</translation>
        </message>
        <message>
            <source>Zoom in</source>
            <translation>Vergrößern</translation>
        </message>
        <message>
            <source>Zoom out</source>
            <translation>Verkleinern</translation>
        </message>
        <message>
            <source>English</source>
            <translation>English</translation>
        </message>
        <message>
            <source>Deutsch</source>
            <translation>Deutsch</translation>
        </message>
        <message>
            <source>Desktop colours</source>
            <translation>Desktopfarben</translation>
        </message>
        <message>
            <source>Dark</source>
            <translation>Dunkel</translation>
        </message>
        <message>
            <source>Red night vision</source>
            <translation>Rote Nachtsicht</translation>
        </message>
        <message>
            <source>Masking active</source>
            <translation>Maskierung aktiv</translation>
        </message>
        <message>
            <source>Developer mode</source>
            <translation>Entwicklermodus</translation>
        </message>
        <message>
            <source> Memory Used/Free/Total: 107/23442/24105Mb</source>
            <translation> Speicher belegt/frei/gesamt: 107/23442/24105Mb</translation>
        </message>
        <message>
            <source>Pause</source>
            <translation>Pause</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Alignment points</source>
            <translation>Ausrichtpunkte</translation>
        </message>
        <message>
            <source>Set Alignpoints</source>
            <translation>Ausrichtpunkte setzen</translation>
        </message>
        <message>
            <source>This will do a fast alignment (5 alignpoints) to estimate the area visible on all frames</source>
            <translation>Führt eine schnelle Ausrichtung (5 Ausrichtpunkte) durch, um den auf allen Einzelbildern sichtbaren Bereich zu schätzen</translation>
        </message>
        <message>
            <source>Scan Frames</source>
            <translation>Einzelbilder scannen</translation>
        </message>
        <message>
            <source>Save Points</source>
            <translation>Punkte speichern</translation>
        </message>
        <message>
            <source>Load Points</source>
            <translation>Punkte laden</translation>
        </message>
        <message>
            <source>Alignpointfiles: 0</source>
            <translation>Ausrichtpunktdateien: 0</translation>
        </message>
        <message>
            <source>Previously saved sets of alignpoints</source>
            <translation>Zuvor gespeicherte Sätze von Ausrichtpunkten</translation>
        </message>
        <message>
            <source>Min. distance</source>
            <translation>Min. Abstand</translation>
        </message>
        <message>
            <source>Edge</source>
            <translation>Rand</translation>
        </message>
        <message>
            <source>The space between alignpoints and the edge of the image</source>
            <translation>Der Abstand zwischen den Ausrichtpunkten und dem Bildrand</translation>
        </message>
        <message>
            <source>Intensity</source>
            <translation>Intensität</translation>
        </message>
        <message>
            <source>Low intensity</source>
            <translation>Niedrige Intensität</translation>
        </message>
        <message>
            <source>Lowest average intensity for alignpoint-area</source>
            <translation>Niedrigste mittlere Intensität für den Ausrichtpunktbereich</translation>
        </message>
        <message>
            <source>High intensity</source>
            <translation>Hohe Intensität</translation>
        </message>
        <message>
            <source>Highest average intensity for Alignpoint-area</source>
            <translation>Höchste mittlere Intensität für den Ausrichtpunktbereich</translation>
        </message>
        <message>
            <source>Weakest point</source>
            <translation>Schwächster Punkt</translation>
        </message>
        <message>
            <source>Block size</source>
            <translation>Blockgröße</translation>
        </message>
        <message>
            <source>When active the alignpoints (when using estimate) will be kept inside the scanframe-area</source>
            <translation>Wenn aktiv, bleiben die Ausrichtpunkte (beim Schätzen) innerhalb des Scanbereichs</translation>
        </message>
        <message>
            <source>Use Scanframes</source>
            <translation>Scanbereich verwenden</translation>
        </message>
        <message>
            <source>Region of interest</source>
            <translation>Interessenbereich</translation>
        </message>
        <message>
            <source>Show ROI</source>
            <translation>Interessenbereich anzeigen</translation>
        </message>
        <message>
            <source>Show triangles</source>
            <translation>Dreiecke anzeigen</translation>
        </message>
        <message>
            <source>Alignpoints: 0</source>
            <translation>Ausrichtpunkte: 0</translation>
        </message>
        <message>
            <source>Delete removes the selected point</source>
            <translation>Entf entfernt den ausgewählten Punkt</translation>
        </message>
        <message>
            <source>X</source>
            <translation>X</translation>
        </message>
        <message>
            <source>Y</source>
            <translation>Y</translation>
        </message>
        <message>
            <source>FFT</source>
            <translation>FFT</translation>
        </message>
        <message>
            <source>ZP</source>
            <translation>ZP</translation>
        </message>
        <message>
            <source>These filters can be used during alignment, filtering will slowdown processing</source>
            <translation>Diese Filter können beim Ausrichten verwendet werden; das Filtern verlangsamt die Verarbeitung</translation>
        </message>
        <message>
            <source>Prefilter</source>
            <translation>Vorfilter</translation>
        </message>
        <message>
            <source>Use flatfield</source>
            <translation>Flatfield verwenden</translation>
        </message>
        <message>
            <source>Normalizing minimizes fluctations in image-brightness during alignment</source>
            <translation>Die Normalisierung verringert Helligkeitsschwankungen beim Ausrichten</translation>
        </message>
        <message>
            <source>Normalize</source>
            <translation>Normalisieren</translation>
        </message>
        <message>
            <source>Blur(radius)</source>
            <translation>Unschärfe(Radius)</translation>
        </message>
        <message>
            <source>Gaussian Blur Radius</source>
            <translation>Radius der Gauß-Unschärfe</translation>
        </message>
        <message>
            <source>Gradient</source>
            <translation>Gradient</translation>
        </message>
        <message>
            <source>Gradient Radius</source>
            <translation>Gradientenradius</translation>
        </message>
        <message>
            <source>Gradient Dividor</source>
            <translation>Gradientendivisor</translation>
        </message>
        <message>
            <source>Use a gamma-value to change the image-contrast</source>
            <translation>Einen Gammawert verwenden, um den Bildkontrast zu ändern</translation>
        </message>
        <message>
            <source>Gamma setting during alignment</source>
            <translation>Gamma-Einstellung beim Ausrichten</translation>
        </message>
        <message>
            <source>Stretch the histogram of the image</source>
            <translation>Das Histogramm des Bildes strecken</translation>
        </message>
        <message>
            <source>Use a negative image during alignment</source>
            <translation>Beim Ausrichten ein Negativbild verwenden</translation>
        </message>
        <message>
            <source>Negative</source>
            <translation>Negativ</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Erweitert</translation>
        </message>
        <message>
            <source>Pyramid levels</source>
            <translation>Pyramidenstufen</translation>
        </message>
        <message>
            <source>Search area</source>
            <translation>Suchbereich</translation>
        </message>
        <message>
            <source>Multiscale points</source>
            <translation>Multiskalen-Punkte</translation>
        </message>
        <message>
            <source>Set max. number of Alignpoints for MultiScale Alignment</source>
            <translation>Max. Anzahl der Ausrichtpunkte für die Multiskalen-Ausrichtung festlegen</translation>
        </message>
        <message>
            <source>Area per point</source>
            <translation>Bereich pro Punkt</translation>
        </message>
        <message>
            <source>Size of the area used during alignment for each Alignpoint</source>
            <translation>Größe des Bereichs, der beim Ausrichten für jeden Ausrichtpunkt verwendet wird</translation>
        </message>
        <message>
            <source>Max. move</source>
            <translation>Max. Verschiebung</translation>
        </message>
        <message>
            <source>Maximum allowed movement in pixels between Alignpoints</source>
            <translation>Maximal zulässige Verschiebung in Pixeln zwischen Ausrichtpunkten</translation>
        </message>
        <message>
            <source>Predict track</source>
            <translation>Bewegung vorhersagen</translation>
        </message>
        <message>
            <source>Disqualify</source>
            <translation>Ausschließen</translation>
        </message>
        <message>
            <source>Align by Centre of gravity</source>
            <translation>Nach Schwerpunkt ausrichten</translation>
        </message>
        <message>
            <source>Smooth</source>
            <translation>Glätten</translation>
        </message>
        <message>
            <source>Derotate</source>
            <translation>Derotieren</translation>
        </message>
        <message>
            <source>Stacking by</source>
            <translation>Stacken nach</translation>
        </message>
        <message>
            <source>When active pressing ALIGN will Align, Limit and Stack the images automatically</source>
            <translation>Wenn aktiv, werden die Bilder beim Klick auf AUSRICHTEN automatisch ausgerichtet, begrenzt und gestackt</translation>
        </message>
        <message>
            <source>Align, limit and stack</source>
            <translation>Ausrichten, begrenzen und stacken</translation>
        </message>
        <message>
            <source>Wavelet layers</source>
            <translation>Wavelet-Ebenen</translation>
        </message>
        <message>
            <source>Scheme</source>
            <translation>Schema</translation>
        </message>
        <message>
            <source>Dyadic (2^n)</source>
            <translation>Dyadisch (2^n)</translation>
        </message>
        <message>
            <source>Linear</source>
            <translation>Linear</translation>
        </message>
        <message>
            <source>Level step</source>
            <translation>Stufenschritt</translation>
        </message>
        <message>
            <source>Step increment</source>
            <translation>Schrittweite</translation>
        </message>
        <message>
            <source>Layer</source>
            <translation>Ebene</translation>
        </message>
        <message>
            <source>Weight</source>
            <translation>Gewicht</translation>
        </message>
        <message>
            <source>Gauss</source>
            <translation>Gauß</translation>
        </message>
        <message>
            <source>Blur</source>
            <translation>Unschärfe</translation>
        </message>
        <message>
            <source>Weight of the layer (10 = unchanged); right-click sets 10</source>
            <translation>Gewicht der Ebene (10 = unverändert); Rechtsklick setzt 10</translation>
        </message>
        <message>
            <source>Hold to see the layer: red darkens, green brightens</source>
            <translation>Gedrückt halten, um die Ebene zu sehen: Rot dunkelt ab, Grün hellt auf</translation>
        </message>
        <message>
            <source>Use Linked Wavelets</source>
            <translation>Verknüpfte Wavelets verwenden</translation>
        </message>
        <message>
            <source>step</source>
            <translation>Schritt</translation>
        </message>
        <message>
            <source>This will set wavelet-filters for all layers</source>
            <translation>Setzt die Wavelet-Filter für alle Ebenen</translation>
        </message>
        <message>
            <source>Set layers</source>
            <translation>Ebenen setzen</translation>
        </message>
        <message>
            <source>Set Gaussian</source>
            <translation>Gauß setzen</translation>
        </message>
        <message>
            <source>Reset layers</source>
            <translation>Ebenen zurücksetzen</translation>
        </message>
        <message>
            <source>Radius: 2 2 2 2 2 2</source>
            <translation>Radius: 2 2 2 2 2 2</translation>
        </message>
        <message>
            <source>Wavelet filter</source>
            <translation>Wavelet-Filter</translation>
        </message>
        <message>
            <source>centre :51 %</source>
            <translation>Mitte :51 %</translation>
        </message>
        <message>
            <source>Set</source>
            <translation>Setzen</translation>
        </message>
        <message>
            <source>Restore the default wavelet-filters</source>
            <translation>Die Standard-Wavelet-Filter wiederherstellen</translation>
        </message>
        <message>
            <source>Reset</source>
            <translation>Zurücksetzen</translation>
        </message>
        <message>
            <source>Layer 1 denoise</source>
            <translation>Ebene 1 entrauschen</translation>
        </message>
        <message>
            <source>De-noising</source>
            <translation>Entrauschen</translation>
        </message>
        <message>
            <source>Soft</source>
            <translation>Weich</translation>
        </message>
        <message>
            <source>De-ringing</source>
            <translation>Ringing-Unterdrückung</translation>
        </message>
        <message>
            <source>Dark side</source>
            <translation>Dunkle Seite</translation>
        </message>
        <message>
            <source>Bright side</source>
            <translation>Helle Seite</translation>
        </message>
        <message>
            <source>Frame %1 / %2</source>
            <translation>Einzelbild %1 / %2</translation>
        </message>
        <message>
            <source>Rank %1 / %2: frame %3</source>
            <translation>Rang %1 / %2: Einzelbild %3</translation>
        </message>
        <message>
            <source>Alignpoints: %1</source>
            <translation>Ausrichtpunkte: %1</translation>
        </message>
        <message>
            <source>Alignpoints: %1 of %2 placed</source>
            <translation>Ausrichtpunkte: %1 von %2 gesetzt</translation>
        </message>
        <message>
            <source>Alignpointfiles: %1</source>
            <translation>Ausrichtpunktdateien: %1</translation>
        </message>
        <message>
            <source>Align</source>
            <translation>Ausrichten</translation>
        </message>
        <message>
            <source> Only one frame to stack, continue ??? </source>
            <translation> Nur ein Einzelbild zu stacken, fortfahren ??? </translation>
        </message>
        <message>
            <source> Overwrite existing alignmentpointsettings ?</source>
            <translation> Vorhandene Ausrichtpunkt-Einstellungen überschreiben ?</translation>
        </message>
        <message>
            <source> Overwrite existing file ?</source>
            <translation> Vorhandene Datei überschreiben ?</translation>
        </message>
        <message>
            <source>AVI or BMP frame too large !!!!</source>
            <translation>AVI- oder BMP-Einzelbild zu groß !!!!</translation>
        </message>
        <message>
            <source>Alignment finished. </source>
            <translation>Ausrichtung beendet. </translation>
        </message>
        <message>
            <source>An error occured during fitsave</source>
            <translation>Beim Speichern als FITS ist ein Fehler aufgetreten</translation>
        </message>
        <message>
            <source>B/W image</source>
            <translation>Schwarzweißbild</translation>
        </message>
        <message>
            <source>Building final Multicore Stack </source>
            <translation>Endgültiger Mehrkern-Stack wird erstellt </translation>
        </message>
        <message>
            <source>Building final stacked image </source>
            <translation>Endgültiges Stackbild wird erstellt </translation>
        </message>
        <message>
            <source>Calculating wavelets done</source>
            <translation>Wavelet-Berechnung fertig</translation>
        </message>
        <message>
            <source>Cancelling ...</source>
            <translation>Wird abgebrochen ...</translation>
        </message>
        <message>
            <source>Clearing old image datasection</source>
            <translation>Alter Bilddatenbereich wird geleert</translation>
        </message>
        <message>
            <source>Closing Lumivane</source>
            <translation>Lumivane wird beendet</translation>
        </message>
        <message>
            <source>Colourimage</source>
            <translation>Farbbild</translation>
        </message>
        <message>
            <source>Constructing average geometry </source>
            <translation>Mittlere Geometrie wird berechnet </translation>
        </message>
        <message>
            <source>Create qualityranking for all alignpoints </source>
            <translation>Qualitätsrangfolge für alle Ausrichtpunkte wird erstellt </translation>
        </message>
        <message>
            <source>Creating memoryspace for stacked image</source>
            <translation>Speicher für das Stackbild wird angelegt</translation>
        </message>
        <message>
            <source>Do you want to cancel ?</source>
            <translation>Möchten Sie abbrechen ?</translation>
        </message>
        <message>
            <source>Do_all processing</source>
            <translation>Alles bearbeiten läuft</translation>
        </message>
        <message>
            <source>Extended AVI error</source>
            <translation>Fehler im erweiterten AVI</translation>
        </message>
        <message>
            <source>FIT not SAVED</source>
            <translation>FITS NICHT gespeichert</translation>
        </message>
        <message>
            <source>Failed to read number of frames </source>
            <translation>Anzahl der Einzelbilder konnte nicht gelesen werden </translation>
        </message>
        <message>
            <source>File exists</source>
            <translation>Datei existiert</translation>
        </message>
        <message>
            <source>File warning</source>
            <translation>Dateiwarnung</translation>
        </message>
        <message>
            <source>Find nearest AlignPoints per Pixel</source>
            <translation>Nächste Ausrichtpunkte je Pixel werden gesucht</translation>
        </message>
        <message>
            <source>Frame list files are not available in this version</source>
            <translation>Einzelbildlisten sind in dieser Version nicht verfügbar</translation>
        </message>
        <message>
            <source>Frames for colour channels used, only Best frames method can be used</source>
            <translation>Einzelbilder für Farbkanäle verwendet, nur die Methode „Beste Einzelbilder“ ist möglich</translation>
        </message>
        <message>
            <source>Image not fully processed</source>
            <translation>Bild nicht vollständig bearbeitet</translation>
        </message>
        <message>
            <source>Image seems to be B/W, process in B/W ?</source>
            <translation>Das Bild scheint schwarzweiß zu sein, schwarzweiß bearbeiten ?</translation>
        </message>
        <message>
            <source>Image seems to be in colour, process in colour ?</source>
            <translation>Das Bild scheint farbig zu sein, farbig bearbeiten ?</translation>
        </message>
        <message>
            <source>Lumivane V6</source>
            <translation>Lumivane V6</translation>
        </message>
        <message>
            <source>No frames to stack, please change slider(s)</source>
            <translation>Keine Einzelbilder zu stacken, bitte Schieberegler ändern</translation>
        </message>
        <message>
            <source>Optimize number of Cores used?</source>
            <translation>Anzahl der verwendeten Kerne optimieren?</translation>
        </message>
        <message>
            <source>Optimize the number of Cores ?</source>
            <translation>Die Anzahl der Kerne optimieren ?</translation>
        </message>
        <message>
            <source>Pausing program, click OK to continue</source>
            <translation>Programm pausiert, zum Fortfahren auf OK klicken</translation>
        </message>
        <message>
            <source>Possible Out of Memory condition </source>
            <translation>Möglicherweise zu wenig Arbeitsspeicher </translation>
        </message>
        <message>
            <source>Preparing for Stacking. </source>
            <translation>Stacken wird vorbereitet. </translation>
        </message>
        <message>
            <source>Set alignment points first (Set Alignpoints, or click on the frame).</source>
            <translation>Setzen Sie zuerst Ausrichtpunkte (Ausrichtpunkte setzen, oder ins Einzelbild klicken).</translation>
        </message>
        <message>
            <source>Setup AlignPoint information structure</source>
            <translation>Ausrichtpunkt-Informationen werden angelegt</translation>
        </message>
        <message>
            <source>Setup new Image datasection</source>
            <translation>Neuer Bilddatenbereich wird angelegt</translation>
        </message>
        <message>
            <source>Start Stacking Frames </source>
            <translation>Stacken der Einzelbilder beginnt </translation>
        </message>
        <message>
            <source>The processing area is too small to tile the image: choose a larger processing area</source>
            <translation>Der Bearbeitungsbereich ist zu klein, um das Bild zu kacheln: wählen Sie einen größeren Bearbeitungsbereich</translation>
        </message>
        <message>
            <source>Used File-format not available for drag&amp;drop</source>
            <translation>Dieses Dateiformat ist für Drag&amp;Drop nicht verfügbar</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>You have NOT used the DO ALL function, perform this now ?</source>
            <translation>Sie haben „Alles bearbeiten“ NICHT verwendet, jetzt ausführen ?</translation>
        </message>
        <message>
            <source>You have not saved your results.
&#xd;Save before quitting ?</source>
            <translation>Sie haben Ihre Ergebnisse nicht gespeichert.
&#xd;Vor dem Beenden speichern ?</translation>
        </message>
        <message>
            <source>layer setting changed</source>
            <translation>Ebeneneinstellung geändert</translation>
        </message>
        <message>
            <source>%1 done</source>
            <translation>%1 fertig</translation>
        </message>
        <message>
            <source>Method</source>
            <translation>Methode</translation>
        </message>
        <message>
            <source>Select the correct Debayer method</source>
            <translation>Wählen Sie die richtige Debayering-Methode</translation>
        </message>
        <message>
            <source>Debayer warning</source>
            <translation>Debayering-Warnung</translation>
        </message>
        <message>
            <source>Debayering 16 bit can only be done using a reduction to 8 bits</source>
            <translation>Debayering von 16 Bit ist nur mit einer Reduktion auf 8 Bit möglich</translation>
        </message>
        <message>
            <source>Do not repeat this message</source>
            <translation>Diese Meldung nicht wiederholen</translation>
        </message>
        <message>
            <source>Colour(Debayered)</source>
            <translation>Farbe (Debayering)</translation>
        </message>
        <message>
            <source>Colour(Debayer_Active)</source>
            <translation>Farbe (Debayering aktiv)</translation>
        </message>
        <message>
            <source>Full depth</source>
            <translation>Volle Bittiefe</translation>
        </message>
        <message>
            <source>Debayer 12- and 16-bit SER frames at their own depth, so that the stack keeps it (instead of 8 bits)</source>
            <translation>Debayering von 12- und 16-Bit-SER-Einzelbildern in ihrer eigenen Bittiefe, damit der Stack sie behält (statt 8 Bit)</translation>
        </message>
        <message>
            <source>Use Darkframe</source>
            <translation>Dunkelbild verwenden</translation>
        </message>
        <message>
            <source>Darkframe Factor</source>
            <translation>Dunkelbild-Faktor</translation>
        </message>
        <message>
            <source>This can be used to increase/decrease the effect of a darkframe</source>
            <translation>Hiermit lässt sich die Wirkung eines Dunkelbilds verstärken oder abschwächen</translation>
        </message>
        <message>
            <source>Dark / Flat</source>
            <translation>Dunkelbild / Flatfield</translation>
        </message>
        <message>
            <source>Load Flat/Dark/Referenceframe</source>
            <translation>Flatfield/Dunkelbild/Referenzbild laden</translation>
        </message>
        <message>
            <source>Load Darkframe...</source>
            <translation>Dunkelbild laden...</translation>
        </message>
        <message>
            <source>Load Flatfield...</source>
            <translation>Flatfield laden...</translation>
        </message>
        <message>
            <source>Load Darkframe</source>
            <translation>Dunkelbild laden</translation>
        </message>
        <message>
            <source>Load Flatfield</source>
            <translation>Flatfield laden</translation>
        </message>
        <message>
            <source>Darkframe error</source>
            <translation>Dunkelbild-Fehler</translation>
        </message>
        <message>
            <source>Flatfield error</source>
            <translation>Flatfield-Fehler</translation>
        </message>
        <message>
            <source>Flatfield warning</source>
            <translation>Flatfield-Warnung</translation>
        </message>
        <message>
            <source>Fits file error</source>
            <translation>FITS-Dateifehler</translation>
        </message>
        <message>
            <source>Fits format error</source>
            <translation>FITS-Formatfehler</translation>
        </message>
        <message>
            <source>Unsupported fits format</source>
            <translation>Nicht unterstütztes FITS-Format</translation>
        </message>
        <message>
            <source>Frame size error</source>
            <translation>Fehler in der Bildgröße</translation>
        </message>
        <message>
            <source>Use a RAW(DSLR)-darkframe</source>
            <translation>Ein RAW(DSLR)-Darkframe verwenden</translation>
        </message>
        <message>
            <source>Use Raw-Darkframe</source>
            <translation>Raw-Darkframe verwenden</translation>
        </message>
        <message>
            <source>Create Darkframe</source>
            <translation>Darkframe erstellen</translation>
        </message>
        <message>
            <source>Create Flatfield</source>
            <translation>Flatfield erstellen</translation>
        </message>
        <message>
            <source>Use Flatfield</source>
            <translation>Flatfield verwenden</translation>
        </message>
        <message>
            <source>Debayer RAW-DSLR</source>
            <translation>RAW-DSLR debayern</translation>
        </message>
        <message>
            <source>When active RAW-DSLR can be debayered at 16bits during stacking</source>
            <translation>Wenn aktiv, werden RAW-DSLR-Bilder beim Stacken mit 16 Bit debayert</translation>
        </message>
        <message>
            <source>Sub-pixel sampling</source>
            <translation>Subpixel-Abtastung</translation>
        </message>
        <message>
            <source>Bilinear</source>
            <translation>Bilinear</translation>
        </message>
        <message>
            <source>Bicubic</source>
            <translation>Bikubisch</translation>
        </message>
        <message>
            <source>How sub-pixel stacking samples between pixels: bilinear, or bicubic (sharper)</source>
            <translation>Wie das Subpixel-Stacken zwischen den Pixeln abtastet: bilinear oder bikubisch (schärfer)</translation>
        </message>
        <message>
            <source>Contrast and brightness</source>
            <translation>Kontrast und Helligkeit</translation>
        </message>
        <message>
            <source>Contrast %</source>
            <translation>Kontrast %</translation>
        </message>
        <message>
            <source>Brightness</source>
            <translation>Helligkeit</translation>
        </message>
        <message>
            <source>Hold contrast, brightness and gamma</source>
            <translation>Kontrast, Helligkeit und Gamma behalten</translation>
        </message>
        <message>
            <source>Right-click sets 0</source>
            <translation>Rechtsklick setzt 0</translation>
        </message>
        <message>
            <source>Reset HSL</source>
            <translation>HSL zurücksetzen</translation>
        </message>
        <message>
            <source>Colourize B/W</source>
            <translation>S/W einfärben</translation>
        </message>
        <message>
            <source>Create B/W image</source>
            <translation>S/W-Bild erzeugen</translation>
        </message>
        <message>
            <source>When active, the red colour will be visible</source>
            <translation>Wenn aktiv, ist die rote Farbe sichtbar</translation>
        </message>
        <message>
            <source>Red</source>
            <translation>Rot</translation>
        </message>
        <message>
            <source>When active, the green colour will be visible</source>
            <translation>Wenn aktiv, ist die grüne Farbe sichtbar</translation>
        </message>
        <message>
            <source>Green</source>
            <translation>Grün</translation>
        </message>
        <message>
            <source>When active, the blue colour will be visible</source>
            <translation>Wenn aktiv, ist die blaue Farbe sichtbar</translation>
        </message>
        <message>
            <source>Blue</source>
            <translation>Blau</translation>
        </message>
        <message>
            <source>Tools</source>
            <translation>Werkzeuge</translation>
        </message>
        <message>
            <source>Colour Mixing</source>
            <translation>Farbmischung</translation>
        </message>
        <message>
            <source>Load a tone curve (.lgs)</source>
            <translation>Tonkurve laden (.lgs)</translation>
        </message>
        <message>
            <source>Load</source>
            <translation>Laden</translation>
        </message>
        <message>
            <source>Save the tone curve (.lgs)</source>
            <translation>Tonkurve speichern (.lgs)</translation>
        </message>
        <message>
            <source>The straight line: no change</source>
            <translation>Die Gerade: keine Änderung</translation>
        </message>
        <message>
            <source>Drag a knot; right-click adds one, Ctrl+click removes one, double-click resets</source>
            <translation>Knoten ziehen; Rechtsklick fügt einen hinzu, Strg+Klick entfernt einen, Doppelklick setzt zurück</translation>
        </message>
        <message>
            <source>Changing the gamma-value will erase user specified curves</source>
            <translation>Eine Änderung des Gammawerts löscht selbst gezeichnete Kurven</translation>
        </message>
        <message>
            <source>Channel</source>
            <translation>Kanal</translation>
        </message>
        <message>
            <source>This shows a histogram of the processed image</source>
            <translation>Histogramm des bearbeiteten Bildes</translation>
        </message>
        <message>
            <source>Log-based graph</source>
            <translation>Logarithmische Darstellung</translation>
        </message>
        <message>
            <source>Low</source>
            <translation>Tief</translation>
        </message>
        <message>
            <source>High</source>
            <translation>Hoch</translation>
        </message>
        <message>
            <source>Direct</source>
            <translation>Direkt</translation>
        </message>
        <message>
            <source>Stretch the range between the markers to the full range</source>
            <translation>Den Bereich zwischen den Markern auf den vollen Bereich strecken</translation>
        </message>
        <message>
            <source>The channel's stretch and gamma back to none</source>
            <translation>Streckung und Gamma des Kanals zurücksetzen</translation>
        </message>
        <message>
            <source>RESET</source>
            <translation>ZURÜCKSETZEN</translation>
        </message>
        <message>
            <source>Smoothing</source>
            <translation>Glättung</translation>
        </message>
        <message>
            <source>The gamma of the midpoint marker (drag the triangle)</source>
            <translation>Gamma des Mittelpunkt-Markers (Dreieck ziehen)</translation>
        </message>
        <message>
            <source>Factor</source>
            <translation>Faktor</translation>
        </message>
        <message>
            <source>Offset</source>
            <translation>Versatz</translation>
        </message>
        <message>
            <source>Balance the colours from the histograms</source>
            <translation>Farben aus den Histogrammen abgleichen</translation>
        </message>
        <message>
            <source>Auto
balance</source>
            <translation>Auto-
abgleich</translation>
        </message>
        <message>
            <source>Offsets 0, factors 1</source>
            <translation>Versatz 0, Faktoren 1</translation>
        </message>
        <message>
            <source>Alt+click on the picture takes that spot as white.</source>
            <translation>Alt+Klick ins Bild nimmt diese Stelle als Weiß.</translation>
        </message>
        <message>
            <source>RGB Alignment Tool</source>
            <translation>RGB-Ausrichtung</translation>
        </message>
        <message>
            <source>x</source>
            <translation>x</translation>
        </message>
        <message>
            <source>y</source>
            <translation>y</translation>
        </message>
        <message>
            <source>Up</source>
            <translation>Auf</translation>
        </message>
        <message>
            <source>Lt</source>
            <translation>Li</translation>
        </message>
        <message>
            <source>Rt</source>
            <translation>Re</translation>
        </message>
        <message>
            <source>Dn</source>
            <translation>Ab</translation>
        </message>
        <message>
            <source>Find the red and blue shifts that match green inside the area</source>
            <translation>Die Verschiebungen von Rot und Blau finden, die im Bereich zu Grün passen</translation>
        </message>
        <message>
            <source>No shifts</source>
            <translation>Keine Verschiebung</translation>
        </message>
        <message>
            <source>Show Area</source>
            <translation>Bereich zeigen</translation>
        </message>
        <message>
            <source>LRGB</source>
            <translation>LRGB</translation>
        </message>
        <message>
            <source>Create Luminance from RGB</source>
            <translation>Luminanz aus RGB erzeugen</translation>
        </message>
        <message>
            <source>Use Luminance (file)</source>
            <translation>Luminanz (Datei) verwenden</translation>
        </message>
        <message>
            <source>RGB</source>
            <translation>RGB</translation>
        </message>
        <message>
            <source>R</source>
            <translation>R</translation>
        </message>
        <message>
            <source>G</source>
            <translation>G</translation>
        </message>
        <message>
            <source>B</source>
            <translation>B</translation>
        </message>
        <message>
            <source>Sub-pixel shifts</source>
            <translation>Subpixel-Verschiebung</translation>
        </message>
        <message>
            <source>The estimate finds the shifts to a tenth of a pixel; red and blue are interpolated</source>
            <translation>Die Schätzung findet die Verschiebungen auf ein Zehntel Pixel; Rot und Blau werden interpoliert</translation>
        </message>
        <message>
            <source>Ticked frames are aligned and stacked; R, G, B, L tag a frame's colour channel, X clears it</source>
            <translation>Angehakte Bilder werden ausgerichtet und gestackt; R, G, B, L markieren den Farbkanal eines Bildes, X löscht ihn</translation>
        </message>
        <message>
            <source>Add</source>
            <translation>Hinzufügen</translation>
        </message>
        <message>
            <source>Sort</source>
            <translation>Sortieren</translation>
        </message>
        <message>
            <source>Check none</source>
            <translation>Keines anhaken</translation>
        </message>
        <message>
            <source>%1 of %2 frames used</source>
            <translation>%1 von %2 Bildern verwendet</translation>
        </message>
        <message>
            <source>Play the recording from the frame shown</source>
            <translation>Die Aufnahme ab dem gezeigten Bild abspielen</translation>
        </message>
        <message>
            <source>Green: the frame is used; red: left out; lime: the best frame of the scan. A click copies the picture</source>
            <translation>Grün: das Bild wird verwendet; rot: ausgelassen; hellgrün: das beste Bild der Suche. Ein Klick kopiert das Bild</translation>
        </message>
        <message>
            <source>The graph appears after aligning (3 frames or more)</source>
            <translation>Die Grafik erscheint nach dem Ausrichten (ab 3 Bildern)</translation>
        </message>
        <message>
            <source>frames by quality:  quality (red, right)  difference (green, left)</source>
            <translation>Bilder nach Qualität:  Qualität (rot, rechts)  Abweichung (grün, links)</translation>
        </message>
        <message>
            <source>frames by quality</source>
            <translation>Bilder nach Qualität</translation>
        </message>
        <message>
            <source>difference</source>
            <translation>Abweichung</translation>
        </message>
        <message>
            <source>quality</source>
            <translation>Qualität</translation>
        </message>
        <message>
            <source>Load Referenceframe...</source>
            <translation>Referenzbild laden...</translation>
        </message>
        <message>
            <source>Load an image to use as a referenceframe (needs to be the same size as the original)</source>
            <translation>Ein Bild als Referenzbild laden (muss so groß wie die Bilder der Aufnahme sein)</translation>
        </message>
        <message>
            <source>USe Referenceframe</source>
            <translation>Referenzbild verwenden</translation>
        </message>
        <message>
            <source>Use a loaded referenceframe during alignment</source>
            <translation>Beim Ausrichten ein geladenes Referenzbild verwenden</translation>
        </message>
        <message>
            <source>Reference:</source>
            <translation>Referenz:</translation>
        </message>
        <message>
            <source>Use the sharpened image as the reference and align the frames again</source>
            <translation>Das geschärfte Bild als Referenz verwenden und die Bilder neu ausrichten</translation>
        </message>
        <message>
            <source>Realign_with Processed</source>
            <translation>Mit bearbeitetem Bild neu ausrichten</translation>
        </message>
        <message>
            <source>Difference cut</source>
            <translation>Differenzgrenze</translation>
        </message>
        <message>
            <source>When Active this will show graphs for each alignpoint showing information about alignment and image-quality</source>
            <translation>Wenn aktiv, werden für jeden Ausrichtungspunkt Diagramme zu Ausrichtung und Bildqualität gezeigt</translation>
        </message>
        <message>
            <source>Show stack graphs</source>
            <translation>Stapeldiagramme zeigen</translation>
        </message>
        <message>
            <source>This will skip alignment and allow you to stack frames</source>
            <translation>Überspringt das Ausrichten und erlaubt, die Bilder zu stapeln</translation>
        </message>
        <message>
            <source>No alignment</source>
            <translation>Ohne Ausrichtung</translation>
        </message>
        <message>
            <source>This will re-activate the Estimate/Alignbuttons after Alignment, be aware that you will need to align again</source>
            <translation>Aktiviert die Knöpfe für Punkte und Ausrichten nach dem Ausrichten wieder; danach muss neu ausgerichtet werden</translation>
        </message>
        <message>
            <source>Reactivate Estimate/Align</source>
            <translation>Punkte/Ausrichten reaktivieren</translation>
        </message>
        <message>
            <source>When Active after aligning this will show alignmentinformatio</source>
            <translation>Wenn aktiv, werden nach dem Ausrichten Ausrichtungsdaten gezeigt</translation>
        </message>
        <message>
            <source>Show align data</source>
            <translation>Ausrichtungsdaten zeigen</translation>
        </message>
        <message>
            <source>Close every frame of the image set; Add starts a new list</source>
            <translation>Schließt alle Bilder der Bildfolge; Hinzufügen beginnt eine neue Liste</translation>
        </message>
        <message>
            <source>Empty List</source>
            <translation>Liste leeren</translation>
        </message>
        <message>
            <source>Untick a point to leave it out of the stack</source>
            <translation>Einen Punkt abwählen, um ihn beim Stapeln auszulassen</translation>
        </message>
        <message>
            <source>Frames to stack</source>
            <translation>Zu stapelnde Bilder</translation>
        </message>
        <message>
            <source>The number of the best frames to stack</source>
            <translation>Die Anzahl der besten Bilder, die gestapelt werden</translation>
        </message>
        <message>
            <source>Stack graphs</source>
            <translation>Stapeldiagramme</translation>
        </message>
        <message>
            <source>Alignpoint</source>
            <translation>Ausrichtungspunkt</translation>
        </message>
        <message>
            <source>The alignment point whose graph is shown</source>
            <translation>Der Ausrichtungspunkt, dessen Diagramm gezeigt wird</translation>
        </message>
        <message>
            <source>Alignpoint Disabled</source>
            <translation>Ausrichtungspunkt deaktiviert</translation>
        </message>
        <message>
            <source>Quality limit (blue line)</source>
            <translation>Qualitätsgrenze (blaue Linie)</translation>
        </message>
        <message>
            <source>Press space to show the active frame</source>
            <translation>Leertaste zeigt das aktive Bild</translation>
        </message>
        <message>
            <source>Difference Cutoff (green line)</source>
            <translation>Differenzgrenze (grüne Linie)</translation>
        </message>
        <message>
            <source>Point </source>
            <translation>Punkt </translation>
        </message>
        <message>
            <source>processed image</source>
            <translation>bearbeitetes Bild</translation>
        </message>
        <message>
            <source>The point's graph appears after the limit</source>
            <translation>Das Diagramm des Punkts erscheint nach dem Begrenzen</translation>
        </message>
        <message>
            <source>frames by the point's quality</source>
            <translation>Bilder nach Qualität des Punkts</translation>
        </message>
        <message>
            <source>After pressing limit this function is disabled, please load a set of images</source>
            <translation>Nach dem Begrenzen ist diese Funktion gesperrt, bitte eine Bildfolge laden</translation>
        </message>
        <message>
            <source>Resize</source>
            <translation>Größe ändern</translation>
        </message>
        <message>
            <source>Flip and Rotate</source>
            <translation>Spiegeln und Drehen</translation>
        </message>
        <message>
            <source>Flip X</source>
            <translation>X spiegeln</translation>
        </message>
        <message>
            <source>Flip Y</source>
            <translation>Y spiegeln</translation>
        </message>
        <message>
            <source>Angle</source>
            <translation>Winkel</translation>
        </message>
        <message>
            <source>Steps of 15</source>
            <translation>In 15er-Schritten</translation>
        </message>
        <message>
            <source>Turn to choose the angle; it is applied when the button is let go</source>
            <translation>Drehen, um den Winkel zu wählen; er gilt beim Loslassen</translation>
        </message>
        <message>
            <source>Drag the circle on the picture to choose the point that turns into the middle</source>
            <translation>Den Kreis im Bild ziehen, um den Punkt zu wählen, der in die Mitte gedreht wird</translation>
        </message>
        <message>
            <source>Crop</source>
            <translation>Zuschneiden</translation>
        </message>
        <message>
            <source>Resize Ratio (%)</source>
            <translation>Größenverhältnis (%)</translation>
        </message>
        <message>
            <source>Width</source>
            <translation>Breite</translation>
        </message>
        <message>
            <source>Height</source>
            <translation>Höhe</translation>
        </message>
        <message>
            <source>Maintain Aspectratio</source>
            <translation>Seitenverhältnis beibehalten</translation>
        </message>
        <message>
            <source>Resample function</source>
            <translation>Interpolationsfilter</translation>
        </message>
        <message>
            <source>Flip X </source>
            <translation>X spiegeln </translation>
        </message>
        <message>
            <source>Resize Image</source>
            <translation>Bild skalieren</translation>
        </message>
        <message>
            <source>Use settings</source>
            <translation>Einstellungen verwenden</translation>
        </message>
        <message>
            <source>Original</source>
            <translation>Original</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Drag the markers to set the low and high clip</source>
            <translation>Die Marken ziehen, um die untere und obere Grenze zu setzen</translation>
        </message>
        <message>
            <source>Log based graph</source>
            <translation>Logarithmische Darstellung</translation>
        </message>
        <message>
            <source>Feather</source>
            <translation>Übergang</translation>
        </message>
        <message>
            <source>Create a smooth zone between mask and non-masked areas</source>
            <translation>Einen weichen Übergang zwischen maskierten und nicht maskierten Bereichen erzeugen</translation>
        </message>
        <message>
            <source>Radius</source>
            <translation>Radius</translation>
        </message>
        <message>
            <source>Toggle</source>
            <translation>Umschalten</translation>
        </message>
        <message>
            <source>This activates the mask using the current settings</source>
            <translation>Aktiviert die Maske mit den aktuellen Einstellungen</translation>
        </message>
        <message>
            <source>Use Mask</source>
            <translation>Maske verwenden</translation>
        </message>
        <message>
            <source>Use Loaded</source>
            <translation>Geladene verwenden</translation>
        </message>
        <message>
            <source>Shows a point of the line on the picture</source>
            <translation>Zeigt einen Punkt der Linie im Bild</translation>
        </message>
        <message>
            <source>Linewidth</source>
            <translation>Linienbreite</translation>
        </message>
        <message>
            <source>Values of</source>
            <translation>Werte von</translation>
        </message>
        <message>
            <source>Update</source>
            <translation>Aktualisieren</translation>
        </message>
        <message>
            <source>Clear</source>
            <translation>Leeren</translation>
        </message>
        <message>
            <source>This is the zoom-window for the processing area</source>
            <translation>Dies ist das Lupenfenster für den Bearbeitungsbereich</translation>
        </message>
        <message>
            <source>Enlargement</source>
            <translation>Vergrößerung</translation>
        </message>
        <message>
            <source>Set the enlargement to display in the zoomed area</source>
            <translation>Die Vergrößerung der Lupe einstellen</translation>
        </message>
        <message>
            <source>Hold Ctrl and move the mouse over the picture to choose the place</source>
            <translation>Strg halten und die Maus über das Bild bewegen, um die Stelle zu wählen</translation>
        </message>
        <message>
            <source>This panel allows you to inspect differences using different processing settings</source>
            <translation>Dieses Fenster zeigt Unterschiede zwischen verschiedenen Bearbeitungseinstellungen</translation>
        </message>
        <message>
            <source>Active</source>
            <translation>Aktiv</translation>
        </message>
        <message>
            <source>-&gt; Clip</source>
            <translation>-&gt; Zwischenablage</translation>
        </message>
        <message>
            <source>File name</source>
            <translation>Dateiname</translation>
        </message>
        <message>
            <source>When Active this will add all checked options to the filename</source>
            <translation>Wenn aktiv, werden alle angehakten Angaben dem Dateinamen angefügt</translation>
        </message>
        <message>
            <source>Use Imageinfo</source>
            <translation>Bildinfo verwenden</translation>
        </message>
        <message>
            <source>Stack size</source>
            <translation>Stapelgröße</translation>
        </message>
        <message>
            <source>Wavelet scheme</source>
            <translation>Wavelet-Schema</translation>
        </message>
        <message>
            <source>Wavelet values</source>
            <translation>Wavelet-Werte</translation>
        </message>
        <message>
            <source>Contrast/Brightness</source>
            <translation>Kontrast/Helligkeit</translation>
        </message>
        <message>
            <source>Keep the current values under a name of your choice</source>
            <translation>Die aktuellen Werte unter einem frei gewählten Namen behalten</translation>
        </message>
        <message>
            <source>Scheme file</source>
            <translation>Schemadatei</translation>
        </message>
        <message>
            <source>The wavelet schemes (.lwv) of the working folder; choosing one applies it</source>
            <translation>Die Wavelet-Schemata (.lwv) des Arbeitsordners; die Auswahl wendet es an</translation>
        </message>
        <message>
            <source>Drag the green and red circles on the picture</source>
            <translation>Den grünen und den roten Kreis im Bild ziehen</translation>
        </message>
        <message>
            <source>Load Mask</source>
            <translation>Maske laden</translation>
        </message>
        <message>
            <source>Save Mask</source>
            <translation>Maske speichern</translation>
        </message>
        <message>
            <source>Pictures (*.bmp *.png *.tif *.tiff *.fit *.fits)</source>
            <translation>Bilder (*.bmp *.png *.tif *.tiff *.fit *.fits)</translation>
        </message>
        <message>
            <source>Load wavelet scheme</source>
            <translation>Wavelet-Schema laden</translation>
        </message>
        <message>
            <source>Save wavelet scheme</source>
            <translation>Wavelet-Schema speichern</translation>
        </message>
        <message>
            <source>Load wavelet filter</source>
            <translation>Wavelet-Filter laden</translation>
        </message>
        <message>
            <source>Save wavelet filter</source>
            <translation>Wavelet-Filter speichern</translation>
        </message>
        <message>
            <source>Save preset</source>
            <translation>Voreinstellung speichern</translation>
        </message>
        <message>
            <source>Name of the preset:</source>
            <translation>Name der Voreinstellung:</translation>
        </message>
        <message>
            <source>Project</source>
            <translation>Projekt</translation>
        </message>
        <message>
            <source>Save Default</source>
            <translation>Standard speichern</translation>
        </message>
        <message>
            <source>Save a project using a default name</source>
            <translation>Ein Projekt unter dem Standardnamen speichern</translation>
        </message>
        <message>
            <source>Save as...</source>
            <translation>Speichern unter...</translation>
        </message>
        <message>
            <source>Save a project with a user-specified name</source>
            <translation>Ein Projekt unter einem gewählten Namen speichern</translation>
        </message>
        <message>
            <source>Load Default</source>
            <translation>Standard laden</translation>
        </message>
        <message>
            <source>Load a project with a defaultname</source>
            <translation>Ein Projekt mit dem Standardnamen laden</translation>
        </message>
        <message>
            <source>Load as...</source>
            <translation>Laden...</translation>
        </message>
        <message>
            <source>Load a project of the open recording</source>
            <translation>Ein Projekt der geöffneten Aufnahme laden</translation>
        </message>
        <message>
            <source>Save project</source>
            <translation>Projekt speichern</translation>
        </message>
        <message>
            <source>Load project</source>
            <translation>Projekt laden</translation>
        </message>
        <message>
            <source>Save to default Subdir</source>
            <translation>In Standard-Unterordner speichern</translation>
        </message>
        <message>
            <source>Registered frames</source>
            <translation>Registrierte Bilder</translation>
        </message>
        <message>
            <source>Sort on quality</source>
            <translation>Nach Qualität sortieren</translation>
        </message>
        <message>
            <source>When Active the frames are written with the pre-filter, dark and flat</source>
            <translation>Wenn aktiv, werden die Bilder mit Vorfilter, Dunkelbild und Flatfield geschrieben</translation>
        </message>
        <message>
            <source>Codec</source>
            <translation>Codec</translation>
        </message>
        <message>
            <source>Quality</source>
            <translation>Qualität</translation>
        </message>
        <message>
            <source>Frame rate</source>
            <translation>Bildrate</translation>
        </message>
        <message>
            <source>Write every frame moved to its registered position (AVI, SER, BMP, or PNG single-frame stacks)</source>
            <translation>Jedes Bild an seine registrierte Position verschoben schreiben (AVI, SER, BMP oder PNG-Einzelbildstapel)</translation>
        </message>
        <message>
            <source>Save registered</source>
            <translation>Registriert speichern</translation>
        </message>
        <message>
            <source>Integration</source>
            <translation>Integration</translation>
        </message>
        <message>
            <source>Frames per stack</source>
            <translation>Bilder je Stapel</translation>
        </message>
        <message>
            <source>Write a video whose every frame is a stack of neighbouring frames</source>
            <translation>Ein Video schreiben, dessen Bilder Stapel benachbarter Bilder sind</translation>
        </message>
        <message>
            <source>Save integrated</source>
            <translation>Integriert speichern</translation>
        </message>
        <message>
            <source>Save integrated sequence</source>
            <translation>Integrierte Sequenz speichern</translation>
        </message>
        <message>
            <source>Save registered frames</source>
            <translation>Registrierte Bilder speichern</translation>
        </message>
        <message>
            <source>Original size</source>
            <translation>Originalgröße</translation>
        </message>
        <message>
            <source>Minimum area</source>
            <translation>Minimale Fläche</translation>
        </message>
        <message>
            <source>Maximum area</source>
            <translation>Maximale Fläche</translation>
        </message>
        <message>
            <source>Moving average</source>
            <translation>Gleitender Mittelwert</translation>
        </message>
        <message>
            <source>Compressed</source>
            <translation>Komprimiert</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Show or hide the Macro/Batch window</source>
            <translation>Makro-/Stapelfenster zeigen oder verbergen</translation>
        </message>
        <message>
            <source>Batch</source>
            <translation>Stapel</translation>
        </message>
        <message>
            <source>Macro/Batch window</source>
            <translation>Makro-/Stapelfenster</translation>
        </message>
        <message>
            <source>Commands</source>
            <translation>Befehle</translation>
        </message>
        <message>
            <source>Scanframes</source>
            <translation>Bilder scannen</translation>
        </message>
        <message>
            <source>Save stack</source>
            <translation>Stapelbild speichern</translation>
        </message>
        <message>
            <source>Save wavelet</source>
            <translation>Wavelet-Bild speichern</translation>
        </message>
        <message>
            <source>SAVE</source>
            <translation>SPEICHERN</translation>
        </message>
        <message>
            <source>Macro</source>
            <translation>Makro</translation>
        </message>
        <message>
            <source>ADD FILES</source>
            <translation>DATEIEN HINZUFÜGEN</translation>
        </message>
        <message>
            <source>RUN</source>
            <translation>START</translation>
        </message>
        <message>
            <source>Recordings that failed, with the command and the reason</source>
            <translation>Fehlgeschlagene Aufnahmen mit Befehl und Grund</translation>
        </message>
        <message>
            <source>Processed %v/%m files</source>
            <translation>%v/%m Dateien verarbeitet</translation>
        </message>
        <message>
            <source>One command a line, e.g. Align-default</source>
            <translation>Ein Befehl je Zeile, z. B. Align-default</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Cancelled</source>
            <translation>Abgebrochen</translation>
        </message>
        <message>
            <source>%1 of %2 recordings done</source>
            <translation>%1 von %2 Aufnahmen fertig</translation>
        </message>
        <message>
            <source>Object</source>
            <translation>Objekt</translation>
        </message>
        <message>
            <source>Name of the object; saved pictures are named after it</source>
            <translation>Name des Objekts; gespeicherte Bilder werden danach benannt</translation>
        </message>
        <message>
            <source>Date</source>
            <translation>Datum</translation>
        </message>
        <message>
            <source>Date and time of the recording (yyyymmdd_hhmmss), part of the image-info name</source>
            <translation>Datum und Uhrzeit der Aufnahme (yyyymmdd_hhmmss), Teil des Bildinfo-Namens</translation>
        </message>
        <message>
            <source>When Active a recording opens in colour or in black-and-white as it looks, without asking</source>
            <translation>Wenn aktiv, öffnet sich eine Aufnahme ohne Rückfrage farbig oder schwarzweiß, wie sie aussieht</translation>
        </message>
        <message>
            <source>Autodetect colour</source>
            <translation>Farbe automatisch erkennen</translation>
        </message>
        <message>
            <source>Opening</source>
            <translation>Öffnen</translation>
        </message>
        <message>
            <source>When Active a stack of a SER file deeper than 8 bits keeps the file's bit depth instead of stretching to its brightest value</source>
            <translation>Wenn aktiv, behält ein Stapel einer SER-Datei mit mehr als 8 Bit die Bittiefe der Datei, statt auf ihren hellsten Wert gestreckt zu werden</translation>
        </message>
        <message>
            <source>Keep SER-bitdepth</source>
            <translation>SER-Bittiefe behalten</translation>
        </message>
        <message>
            <source>FITS/TIFF</source>
            <translation>FITS/TIFF</translation>
        </message>
        <message>
            <source>Stretch the intensity levels of FITS and TIFF files on opening: ask each time, always or never</source>
            <translation>Helligkeitsstufen von FITS- und TIFF-Dateien beim Öffnen strecken: jedes Mal fragen, immer oder nie</translation>
        </message>
        <message>
            <source>Several AVIs</source>
            <translation>Mehrere AVIs</translation>
        </message>
        <message>
            <source>When several AVI files are opened together they follow one another by file date, else by name</source>
            <translation>Werden mehrere AVI-Dateien zusammen geöffnet, folgen sie nach Dateidatum aufeinander, sonst nach Namen</translation>
        </message>
        <message>
            <source>Sort on time</source>
            <translation>Nach Zeit sortieren</translation>
        </message>
        <message>
            <source>Show the region of interest over the picture, to move or resize it</source>
            <translation>Den interessierenden Bereich über dem Bild zeigen, um ihn zu verschieben oder in der Größe zu ändern</translation>
        </message>
        <message>
            <source>The video files in the order their frames follow one another</source>
            <translation>Die Videodateien in der Reihenfolge, in der ihre Bilder aufeinander folgen</translation>
        </message>
        <message>
            <source>Put the video files in order again: by file date when ticked, else by name</source>
            <translation>Die Videodateien neu ordnen: nach Dateidatum, wenn angekreuzt, sonst nach Namen</translation>
        </message>
        <message>
            <source>Sort AVIs</source>
            <translation>AVIs sortieren</translation>
        </message>
        <message>
            <source>When Active "Sort AVIs" orders the video files by their file dates, else by their names</source>
            <translation>Wenn aktiv, ordnet „AVIs sortieren“ die Videodateien nach ihrem Dateidatum, sonst nach ihren Namen</translation>
        </message>
        <message>
            <source>When Active the layer weights are kept instead of being reset to 1.0</source>
            <translation>Wenn aktiv, bleiben die Ebenengewichte erhalten, statt auf 1.0 zurückgesetzt zu werden</translation>
        </message>
        <message>
            <source>Hold wavelets</source>
            <translation>Wavelets behalten</translation>
        </message>
    </context>
</TS>
