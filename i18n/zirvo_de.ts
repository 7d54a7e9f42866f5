<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>Desktop entry</name>
    <message>
        <source>Pi Approximation</source>
        <comment>GenericName</comment>
        <translation>Pi-Näherung</translation>
    </message>
    <message>
        <source>Approximate pi by the Leibniz series and watch it grow</source>
        <comment>Comment</comment>
        <translation>Pi mit der Leibniz-Reihe annähern und zusehen, wie der Wert wächst</translation>
    </message>
    <message>
        <source>pi;series;Leibniz;calculation;</source>
        <comment>Keywords</comment>
        <extracomment>Words a launcher&apos;s search finds the program by, each ended by a semicolon.</extracomment>
        <translation>Pi;Reihe;Leibniz;Berechnung;Näherung;</translation>
    </message>
</context>
<context>
    <name>Document type</name>
    <message>
        <source>Saved pi calculation</source>
        <comment>comment</comment>
        <translation>Gespeicherte Pi-Berechnung</translation>
    </message>
</context>
<context>
    <name>zirvo::AboutWindow</name>
    <message>
        <source>About Zirvo</source>
        <translation>Über Zirvo</translation>
    </message>
    <message>
        <source>Made by the Zirvo developers
for everyone who likes pi</source>
        <translation>Von den Zirvo-Entwicklern
für alle, die Pi mögen</translation>
    </message>
    <message>
        <source>Released under the MIT License</source>
        <translation>Veröffentlicht unter der MIT-Lizenz</translation>
    </message>
</context>
<context>
    <name>zirvo::Background</name>
    <message numerus="yes">
        <source>It did not answer within %n seconds</source>
        <translation>
            <numerusform>Sie hat nicht innerhalb von %n Sekunde geantwortet</numerusform>
            <numerusform>Sie hat nicht innerhalb von %n Sekunden geantwortet</numerusform>
        </translation>
    </message>
    <message>
        <source>Too many files are still being read or written; try again later</source>
        <translation>Es werden noch zu viele Dateien gelesen oder geschrieben; bitte später noch einmal versuchen</translation>
    </message>
</context>
<context>
    <name>zirvo::CommandLine</name>
    <message>
        <source>the window system “%1” could not be started</source>
        <translation>das Fenstersystem „%1“ ließ sich nicht starten</translation>
    </message>
    <message>
        <source>there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>es gibt keine Anzeige (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)</translation>
    </message>
    <message>
        <source>the display “%1” cannot be reached</source>
        <translation>die Anzeige „%1“ ist nicht erreichbar</translation>
    </message>
    <message>
        <source>cannot open a window: %1</source>
        <translation>kann kein Fenster öffnen: %1</translation>
    </message>
    <message>
        <source>Approximates pi by the series 4(1 − 1/3 + 1/5 − …) and shows the value as it grows.</source>
        <translation>Nähert Pi mit der Reihe 4(1 − 1/3 + 1/5 − …) an und zeigt, wie der Wert wächst.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Zeigt die Version an und beendet sich.</translation>
    </message>
    <message>
        <source>Saved calculations (.pi files) to open; put -- before a name that starts with a dash.</source>
        <translation>Gespeicherte Berechnungen (.pi-Dateien), die geöffnet werden sollen; vor einem Namen, der mit einem Bindestrich beginnt, -- angeben.</translation>
    </message>
    <message>
        <source>Try “zirvo --help” for more information.</source>
        <translation>Weitere Informationen mit „zirvo --help“.</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>[file.pi ...]</source>
        <translation>[Datei.pi ...]</translation>
    </message>
</context>
<context>
    <name>zirvo::ConvergenceChart</name>
    <message>
        <source>1/terms</source>
        <translation>1/Glieder</translation>
    </message>
    <message>
        <source>terms summed</source>
        <translation>summierte Glieder</translation>
    </message>
    <message>
        <source>Error of the approximation against the terms summed, both scales logarithmic</source>
        <translation>Fehler der Näherung über den summierten Gliedern, beide Achsen logarithmisch</translation>
    </message>
    <message>
        <source>distance from π</source>
        <translation>Abstand von π</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>series error</source>
        <translation>Reihenfehler</translation>
    </message>
    <message>
        <source>error later</source>
        <translation>Fehler später</translation>
    </message>
    <message>
        <source>rounding drift later</source>
        <translation>Rundungsdrift später</translation>
    </message>
    <message>
        <source>The error of the approximation, the series error of the exact sum and the rounding drift, each as a distance from π, with 1/terms for comparison; dotted on, what the run will reach later. Point at the chart for the values there.</source>
        <translation>Der Fehler der Näherung, der Reihenfehler der exakten Summe und die Rundungsdrift, jeweils als Abstand von π, mit 1/Glieder zum Vergleich; gepunktet fortgesetzt, was der Lauf später erreicht. Zeigen Sie auf das Diagramm, um die Werte dort zu sehen.</translation>
    </message>
    <message>
        <source>Error: how far the approximation shown is from π, |approximation − π|.</source>
        <translation>Fehler: wie weit die gezeigte Näherung von π entfernt ist, |Näherung − π|.</translation>
    </message>
    <message>
        <source>Series error: how far Sₙ, the exact sum of the first n terms, is from π, |Sₙ − π|. What the series itself still lacks, with no rounding at all.</source>
        <translation>Reihenfehler: wie weit Sₙ, die exakte Summe der ersten n Glieder, von π entfernt ist, |Sₙ − π|. Was der Reihe selbst noch fehlt, ganz ohne Rundung.</translation>
    </message>
    <message>
        <source>Rounding drift: the size of approximation − Sₙ, what the double arithmetic added on the way (the readout gives its sign). Only for a calculation run from the start.</source>
        <translation>Rundungsdrift: der Betrag von Näherung − Sₙ, was die Rechnung in doppelter Genauigkeit unterwegs hinzugefügt hat (die Anzeige nennt das Vorzeichen). Nur für eine Berechnung vom Anfang an.</translation>
    </message>
    <message>
        <source>1 divided by the terms summed, for comparison: the series error shrinks about as fast.</source>
        <translation>1 geteilt durch die summierten Glieder, zum Vergleich: Der Reihenfehler schrumpft etwa ebenso schnell.</translation>
    </message>
    <message>
        <source>Dotted: what this run will reach later, worked out ahead exactly as the steps will give it.</source>
        <translation>Gepunktet: was dieser Lauf später erreicht, vorab genau so berechnet, wie die Schritte es ergeben werden.</translation>
    </message>
    <message>
        <source>No run yet: press Calculate</source>
        <translation>Noch kein Lauf: Berechnen drücken</translation>
    </message>
    <message>
        <source>Terms summed: %1 (later in this run)</source>
        <translation>Summierte Glieder: %1 (später in diesem Lauf)</translation>
    </message>
    <message>
        <source>Terms summed: %1</source>
        <translation>Summierte Glieder: %1</translation>
    </message>
    <message>
        <source>error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>series error: %1</source>
        <translation>Reihenfehler: %1</translation>
    </message>
    <message>
        <source>rounding drift: %1</source>
        <translation>Rundungsdrift: %1</translation>
    </message>
    <message>
        <source>1/terms: %1</source>
        <translation>1/Glieder: %1</translation>
    </message>
    <message>
        <source>later</source>
        <translation>später</translation>
    </message>
    <message>
        <source>series error runs inside the error line</source>
        <translation>Reihenfehler verläuft in der Fehlerlinie</translation>
    </message>
    <message>
        <source>drift</source>
        <translation>Drift</translation>
    </message>
</context>
<context>
    <name>zirvo::ConvergenceForecast</name>
    <message>
        <source>Later in this run</source>
        <translation>Später in diesem Lauf</translation>
    </message>
    <message>
        <source>What the main window will show when the run gets to each power of ten of terms, worked out now: the same numbers, to the last bit, that the run&apos;s own steps will give.</source>
        <translation>Was das Hauptfenster zeigen wird, wenn der Lauf jede Zehnerpotenz von Gliedern erreicht, schon jetzt berechnet: dieselben Zahlen, bis aufs letzte Bit, die die Schritte des Laufs selbst ergeben werden.</translation>
    </message>
    <message>
        <source>Copy Forecast</source>
        <translation>Vorschau kopieren</translation>
    </message>
    <message>
        <source>Puts the forecast on the clipboard as text, one point a line (%1).</source>
        <translation>Legt die Vorschau als Text in die Zwischenablage, einen Punkt pro Zeile (%1).</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Terms</source>
        <translation>Glieder</translation>
    </message>
    <message>
        <source>The first count of terms at or past each power of ten that the run reaches: “+ 1” where it is one past.</source>
        <translation>Die erste Gliederzahl bei oder nach jeder Zehnerpotenz, die der Lauf erreicht: „+ 1“, wo sie eins darüber liegt.</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>The approximation the main window will show at that count.</source>
        <translation>Die Näherung, die das Hauptfenster bei dieser Gliederzahl zeigen wird.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>How far that value will be from π.</source>
        <translation>Wie weit dieser Wert von π entfernt sein wird.</translation>
    </message>
    <message>
        <source>How many decimals of that value will agree with π&apos;s.</source>
        <translation>Richtige Stellen: wie viele Ziffern dieses Werts nach dem Komma mit denen von π übereinstimmen werden.</translation>
    </message>
    <message>
        <source>Each term brings the exact sum closer to π, while the double arithmetic adds a little rounding with each. Where that rounding drift has grown as large as the series error, further terms stop helping.</source>
        <translation>Jedes Glied bringt die exakte Summe näher an π, während die Double-Arithmetik mit jedem ein wenig Rundung hinzufügt. Wo diese Rundungsdrift so groß geworden ist wie der Reihenfehler, helfen weitere Glieder nicht mehr.</translation>
    </message>
    <message>
        <source>%1 terms</source>
        <translation>%1 Glieder</translation>
    </message>
    <message>
        <source>Working out what the run will show…</source>
        <translation>Berechne, was der Lauf zeigen wird …</translation>
    </message>
    <message>
        <source>Nothing to work out ahead: this state is not
one the series&apos; passes continue exactly.</source>
        <translation>Nichts vorauszuberechnen: an diesem Stand setzen
die Durchläufe der Reihe nicht exakt fort.</translation>
    </message>
    <message>
        <source>This value was not reached from the start: its
distance from the exact sum says nothing about rounding.</source>
        <translation>Dieser Wert wurde nicht vom Anfang aus erreicht: sein
Abstand von der exakten Summe sagt nichts über Rundung.</translation>
    </message>
    <message>
        <source>From about %1 terms, more terms stop
bringing the value closer to π.</source>
        <translation>Ab etwa %1 Gliedern bringen weitere
Glieder den Wert nicht mehr näher an π.</translation>
    </message>
    <message>
        <source>Least error of this run: %1, at about
%2 terms (matching decimals: %3).</source>
        <translation>Kleinster Fehler dieses Laufs: %1, bei etwa
%2 Gliedern (richtige Stellen: %3).</translation>
    </message>
    <message>
        <source>Roughly when the run gets there, at the speed it has kept over the last half minute; a dash while it is paused or its speed is not known yet.</source>
        <translation>Ungefähr wann der Lauf dort ankommt, bei der Geschwindigkeit, die er über die letzte halbe Minute gehalten hat; ein Strich, solange er pausiert oder seine Geschwindigkeit noch nicht bekannt ist.</translation>
    </message>
    <message>
        <source>Reached in</source>
        <translation>Erreicht in</translation>
    </message>
    <message>
        <source>a few seconds</source>
        <translation>wenigen Sekunden</translation>
    </message>
    <message numerus="yes">
        <source>about %n seconds</source>
        <translation>
            <numerusform>etwa %n Sekunden</numerusform>
            <numerusform>etwa %n Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>about a minute</source>
        <translation>etwa einer Minute</translation>
    </message>
    <message numerus="yes">
        <source>about %n minutes</source>
        <translation>
            <numerusform>etwa %n Minuten</numerusform>
            <numerusform>etwa %n Minuten</numerusform>
        </translation>
    </message>
    <message>
        <source>about an hour</source>
        <translation>etwa einer Stunde</translation>
    </message>
    <message numerus="yes">
        <source>about %n hours</source>
        <translation>
            <numerusform>etwa %n Stunden</numerusform>
            <numerusform>etwa %n Stunden</numerusform>
        </translation>
    </message>
    <message>
        <source>about a day</source>
        <translation>etwa einem Tag</translation>
    </message>
    <message numerus="yes">
        <source>about %n days</source>
        <translation>
            <numerusform>etwa %n Tagen</numerusform>
            <numerusform>etwa %n Tagen</numerusform>
        </translation>
    </message>
    <message>
        <source>about a week</source>
        <translation>etwa einer Woche</translation>
    </message>
    <message numerus="yes">
        <source>about %n weeks</source>
        <translation>
            <numerusform>etwa %n Wochen</numerusform>
            <numerusform>etwa %n Wochen</numerusform>
        </translation>
    </message>
    <message>
        <source>about a month</source>
        <translation>etwa einem Monat</translation>
    </message>
    <message numerus="yes">
        <source>about %n months</source>
        <translation>
            <numerusform>etwa %n Monaten</numerusform>
            <numerusform>etwa %n Monaten</numerusform>
        </translation>
    </message>
    <message>
        <source>about a year</source>
        <translation>etwa einem Jahr</translation>
    </message>
    <message numerus="yes">
        <source>about %n years</source>
        <translation>
            <numerusform>etwa %n Jahren</numerusform>
            <numerusform>etwa %n Jahren</numerusform>
        </translation>
    </message>
    <message>
        <source>over 1000 years</source>
        <translation>über 1000 Jahren</translation>
    </message>
    <message>
        <source>Matching
decimals</source>
        <translation>Richtige
Stellen</translation>
    </message>
    <message>
        <source>The run is over: no further term can
change the value.</source>
        <translation>Der Lauf ist zu Ende: Kein weiteres Glied
kann den Wert noch ändern.</translation>
    </message>
    <message>
        <source>The run is over: the count of terms is at
the largest number Zirvo can hold.</source>
        <translation>Der Lauf ist zu Ende: Die Zahl der Glieder ist
bei der größten Zahl, die Zirvo fassen kann.</translation>
    </message>
    <message>
        <source>No power of ten of terms is left before
the run ends.</source>
        <translation>Bis zum Ende des Laufs ist keine
Zehnerpotenz von Gliedern mehr übrig.</translation>
    </message>
    <message>
        <source>The rounding drift stays below the series
error up to where the run ends.</source>
        <translation>Die Rundungsdrift bleibt bis zum Ende
des Laufs unter dem Reihenfehler.</translation>
    </message>
    <message>
        <source>The least distance from π that this run&apos;s value reaches in its whole life, and where: among the states it was seen at and those it will pass, and for a run from the start every count it goes through, worked out ahead.</source>
        <translation>Der kleinste Abstand von π, den der Wert dieses Laufs in seinem ganzen Verlauf erreicht, und wo: unter den Zuständen, bei denen er gesehen wurde, und denen, die er noch durchläuft, und bei einem Lauf vom Anfang an bei jeder Zahl von Gliedern, die er durchläuft, im Voraus berechnet.</translation>
    </message>
</context>
<context>
    <name>zirvo::ConvergenceHelp</name>
    <message>
        <source>About the Convergence Window</source>
        <translation>Über das Konvergenz-Fenster</translation>
    </message>
    <message>
        <source>This window shows how the calculation closes in on π as it adds the terms of 4(1 − 1/3 + 1/5 − 1/7 + …), and where the error that is left comes from.</source>
        <translation>Dieses Fenster zeigt, wie sich die Rechnung π nähert, während sie die Glieder von 4(1 − 1/3 + 1/5 − 1/7 + …) addiert, und woher der verbleibende Fehler kommt.</translation>
    </message>
    <message>
        <source>The chart has logarithmic scales: each labelled step is ten times the one before. Across is n, the number of terms summed; up is the distance from π, so the lower a line, the closer to π.</source>
        <translation>Das Diagramm hat logarithmische Skalen: Jeder beschriftete Schritt ist zehnmal so groß wie der vorige. Nach rechts steht n, die Zahl der summierten Glieder; nach oben der Abstand von π: Je tiefer eine Linie, desto näher an π.</translation>
    </message>
    <message>
        <source>The lines, one by one:</source>
        <translation>Die Linien, eine nach der anderen:</translation>
    </message>
    <message>
        <source>• The approximation&apos;s error: |approximation − π|, how far the value the main window shows is from π.</source>
        <translation>• Der Fehler der Näherung: |Näherung − π|, wie weit der Wert, den das Hauptfenster zeigt, von π entfernt ist.</translation>
    </message>
    <message>
        <source>• The series error: |Sₙ − π|. Sₙ is the exact sum of the first n terms, worked out without rounding, so this is the error of the series itself. It lies on the approximation&apos;s error for most of a run: both get about ten times smaller for ten times more terms.</source>
        <translation>• Der Reihenfehler: |Sₙ − π|. Sₙ ist die exakte Summe der ersten n Glieder, ohne Rundung berechnet; dies ist also der Fehler der Reihe selbst. Er liegt den größten Teil eines Laufs auf dem Fehler der Näherung: Beide werden bei zehnmal mehr Gliedern etwa zehnmal kleiner.</translation>
    </message>
    <message>
        <source>• The rounding drift: the size of approximation − Sₙ, what the computer&apos;s arithmetic added. It keeps about 16 significant digits, and every step rounds a little. The drift starts far below the other lines and grows with n.</source>
        <translation>• Die Rundungsdrift: der Betrag von Näherung − Sₙ, das, was die Arithmetik des Computers hinzugefügt hat. Sie behält etwa 16 gültige Ziffern, und jeder Schritt rundet ein wenig. Die Drift beginnt weit unter den anderen Linien und wächst mit n.</translation>
    </message>
    <message>
        <source>• 1/n, for reference: the series error follows it.</source>
        <translation>• 1/n, zum Vergleich: Der Reihenfehler folgt ihr.</translation>
    </message>
    <message>
        <source>Where the drift line meets the series error, more terms stop bringing the approximation closer to π: from there on its error follows the drift. Dotted continuations, where shown, are what this run will reach later.</source>
        <translation>Wo die Driftlinie den Reihenfehler erreicht, bringen mehr Glieder die Näherung nicht mehr näher an π: Von da an folgt ihr Fehler der Drift. Gepunktete Fortsetzungen, wo gezeigt, sind das, was dieser Lauf später erreichen wird.</translation>
    </message>
    <message>
        <source>The readouts beside the chart give the same numbers for the state now. The corrected approximation adds the first four terms of the Euler–Boole expansion of what the series still lacks after n terms; it is much closer to π than the approximation, until the drift limits it too. The corrected estimate of Sₙ is the same correction of the exact sum, with no drift in it. Matching decimals count the digits after the point that agree with π&apos;s.</source>
        <translation>Die Anzeigen neben dem Diagramm geben dieselben Zahlen für den jetzigen Stand. Die korrigierte Näherung addiert die ersten vier Glieder der Euler–Boole-Entwicklung dessen, was der Reihe nach n Gliedern noch fehlt; sie liegt viel näher an π als die Näherung, bis die Drift auch sie begrenzt. Die korrigierte Schätzung aus Sₙ ist dieselbe Korrektur der exakten Summe, ohne Drift. Richtige Stellen zählen die Ziffern nach dem Komma, die mit denen von π übereinstimmen.</translation>
    </message>
    <message>
        <source>Rest the pointer on a readout to read what it is. Export (Ctrl+E) writes the run as CSV for a spreadsheet, or the chart as a PNG or SVG picture with the run&apos;s details over it.</source>
        <translation>Ruht der Zeiger auf einer Anzeige, steht da, was sie ist. Exportieren (Strg+E) schreibt den Lauf als CSV für eine Tabellenkalkulation oder das Diagramm als PNG- oder SVG-Bild mit den Angaben zum Lauf darüber.</translation>
    </message>
</context>
<context>
    <name>zirvo::ConvergenceWindow</name>
    <message>
        <source>n/a</source>
        <translation>n. v.</translation>
    </message>
    <message>
        <source>Convergence</source>
        <translation>Konvergenz</translation>
    </message>
    <message>
        <source>Approximation:</source>
        <translation>Näherung:</translation>
    </message>
    <message>
        <source>Matching decimals:</source>
        <translation>Richtige Stellen:</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>Series error:</source>
        <translation>Fehler der Reihe:</translation>
    </message>
    <message>
        <source>Rounding drift:</source>
        <translation>Rundungsdrift:</translation>
    </message>
    <message>
        <source>The calculation was loaded from a file at a state that a run from the start does not provably reach, so its distance from the exact sum says nothing about rounding.</source>
        <translation>Die Berechnung wurde aus einer Datei in einem Zustand geladen, den ein Lauf vom Anfang nicht nachweislich erreicht; ihr Abstand von der exakten Summe sagt daher nichts über Rundung.</translation>
    </message>
    <message>
        <source>Export Convergence</source>
        <translation>Konvergenz exportieren</translation>
    </message>
    <message>
        <source>Convergence.csv</source>
        <translation>Konvergenz.csv</translation>
    </message>
    <message>
        <source>CSV (*.csv);;PNG image (*.png);;SVG image (*.svg)</source>
        <translation>CSV (*.csv);;PNG-Bild (*.png);;SVG-Bild (*.svg)</translation>
    </message>
    <message>
        <source>“%1” was not exported: the name must end in .csv, .png or .svg.</source>
        <translation>„%1“ wurde nicht exportiert: Der Name muss auf .csv, .png oder .svg enden.</translation>
    </message>
    <message>
        <source>Could not export “%1”:
%2.</source>
        <translation>„%1“ konnte nicht exportiert werden:
%2.</translation>
    </message>
    <message>
        <source>the image could not be written</source>
        <translation>das Bild konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>%1 (last run)</source>
        <translation>%1 (letzter Lauf)</translation>
    </message>
    <message>
        <source>%1 (above Sₙ)</source>
        <translation>%1 (über Sₙ)</translation>
    </message>
    <message>
        <source>%1 (below Sₙ)</source>
        <translation>%1 (unter Sₙ)</translation>
    </message>
    <message>
        <source>What This Window Shows</source>
        <translation>Was dieses Fenster zeigt</translation>
    </message>
    <message>
        <source>In an exported CSV file: the column “%1”.</source>
        <translation>In einer exportierten CSV-Datei: die Spalte „%1“.</translation>
    </message>
    <message>
        <source>Terms summed (n):</source>
        <translation>Summierte Glieder (n):</translation>
    </message>
    <message>
        <source>n, how many terms of 4(1 − 1/3 + 1/5 − 1/7 + …) the calculation has added. The main window shows the same number beside “Calculation #”.</source>
        <translation>n, wie viele Glieder von 4(1 − 1/3 + 1/5 − 1/7 + …) die Rechnung addiert hat. Das Hauptfenster zeigt dieselbe Zahl neben „Berechnung Nr.“.</translation>
    </message>
    <message>
        <source>The value the calculation has reached, summed term by term in the computer&apos;s double arithmetic, as the main window shows it.</source>
        <translation>Der Wert, den die Rechnung erreicht hat, Glied für Glied in der Gleitkomma-Arithmetik (double) des Computers summiert, wie ihn das Hauptfenster zeigt.</translation>
    </message>
    <message>
        <source>Approximation&apos;s error:</source>
        <translation>Fehler der Näherung:</translation>
    </message>
    <message>
        <source>How far the approximation is from π: |approximation − π|.</source>
        <translation>Wie weit die Näherung von π entfernt ist: |Näherung − π|.</translation>
    </message>
    <message>
        <source>How many digits of the approximation after the point agree with π&apos;s.</source>
        <translation>Richtige Stellen: wie viele Ziffern der Näherung nach dem Komma mit denen von π übereinstimmen.</translation>
    </message>
    <message>
        <source>Corrected approximation:</source>
        <translation>Korrigierte Näherung:</translation>
    </message>
    <message>
        <source>The approximation plus the first four terms of the Euler–Boole expansion of what the series still lacks after n terms: an estimate of π much closer than the approximation itself.</source>
        <translation>Die Näherung plus die ersten vier Glieder der Euler–Boole-Entwicklung dessen, was der Reihe nach n Gliedern noch fehlt: eine Schätzung von π, viel näher als die Näherung selbst.</translation>
    </message>
    <message>
        <source>Corrected matching decimals:</source>
        <translation>Korrigiert, richtige Stellen:</translation>
    </message>
    <message>
        <source>How many digits of the corrected approximation after the point agree with π&apos;s.</source>
        <translation>Richtige Stellen der korrigierten Näherung: wie viele ihrer Ziffern nach dem Komma mit denen von π übereinstimmen.</translation>
    </message>
    <message>
        <source>Exact partial sum Sₙ:</source>
        <translation>Exakte Teilsumme Sₙ:</translation>
    </message>
    <message>
        <source>Sₙ, the exact sum of the first n terms, worked out without rounding, to 30 digits.</source>
        <translation>Sₙ, die exakte Summe der ersten n Glieder, ohne Rundung berechnet, auf 30 Ziffern.</translation>
    </message>
    <message>
        <source>How far Sₙ is from π: |Sₙ − π|, the error of the series itself after n terms, with no rounding in it.</source>
        <translation>Wie weit Sₙ von π entfernt ist: |Sₙ − π|, der Fehler der Reihe selbst nach n Gliedern, ohne Rundung.</translation>
    </message>
    <message>
        <source>The approximation minus Sₙ: what the double arithmetic added by rounding at every step. Its sign says whether the approximation lies above or below Sₙ; the chart draws its size.</source>
        <translation>Die Näherung minus Sₙ: was die Gleitkomma-Arithmetik durch Runden bei jedem Schritt hinzugefügt hat. Das Vorzeichen sagt, ob die Näherung über oder unter Sₙ liegt; das Diagramm zeichnet den Betrag.</translation>
    </message>
    <message>
        <source>Corrected estimate of Sₙ:</source>
        <translation>Korrigierte Schätzung aus Sₙ:</translation>
    </message>
    <message>
        <source>Sₙ with the same Euler–Boole correction, worked out without rounding: what the correction gives with no drift in it.</source>
        <translation>Sₙ mit derselben Euler–Boole-Korrektur, ohne Rundung berechnet: was die Korrektur ohne Drift ergibt.</translation>
    </message>
    <message>
        <source>Corrected Sₙ matching decimals:</source>
        <translation>Sₙ korrigiert, richtige Stellen:</translation>
    </message>
    <message>
        <source>How many digits of the corrected estimate of Sₙ after the point agree with π&apos;s.</source>
        <translation>Richtige Stellen der korrigierten Schätzung aus Sₙ: wie viele ihrer Ziffern nach dem Komma mit denen von π übereinstimmen.</translation>
    </message>
    <message>
        <source>Writes the run to a file: CSV, PNG or SVG (Ctrl+E).</source>
        <translation>Schreibt den Lauf in eine Datei: CSV, PNG oder SVG (Strg+E).</translation>
    </message>
    <message>
        <source>What this window shows</source>
        <translation>Was dieses Fenster zeigt</translation>
    </message>
    <message>
        <source>What this window shows, line by line (F1)</source>
        <translation>Was dieses Fenster zeigt, Linie für Linie (F1)</translation>
    </message>
    <message>
        <source>Convergence to π after %1 terms, %2
approximation %3, its error %4</source>
        <translation>Konvergenz gegen π nach %1 Gliedern, %2
Näherung %3, ihr Fehler %4</translation>
    </message>
    <message>
        <source>There is nothing to export yet: the run has no samples. Press Calculate to start one.</source>
        <translation>Noch gibt es nichts zu exportieren: Der Lauf hat keine Messpunkte. Drücken Sie „Berechnen“, um einen zu beginnen.</translation>
    </message>
    <message>
        <source>The corrected values add the first four terms of the
Euler–Boole expansion of what the series still lacks.</source>
        <translation>Die korrigierten Werte addieren die ersten vier Glieder der
Euler–Boole-Entwicklung dessen, was der Reihe noch fehlt.</translation>
    </message>
    <message>
        <source>Terms per second:</source>
        <translation>Glieder pro Sekunde:</translation>
    </message>
    <message>
        <source>How many terms the calculation adds in a second, over the last second (a step of the main window adds two). Paused, the rate its last run had; a dash before this calculation has run.</source>
        <translation>Wie viele Glieder die Rechnung in einer Sekunde addiert, über die letzte Sekunde (ein Schritt des Hauptfensters addiert zwei). Angehalten: die Rate ihres letzten Laufs; ein Strich, solange diese Rechnung noch nicht gelaufen ist.</translation>
    </message>
    <message>
        <source>There is nothing to export: %1</source>
        <translation>Es gibt nichts zu exportieren: %1</translation>
    </message>
    <message>
        <source>Loaded from a file, this calculation holds NAN, which is not a number: its error, matching decimals and rounding drift are n/a.</source>
        <translation>Diese Berechnung wurde aus einer Datei geladen und enthält NAN, keine Zahl: Ihr Fehler, die richtigen Stellen und die Rundungsdrift sind n. v.</translation>
    </message>
    <message>
        <source>Loaded from a file, this calculation holds %1, a value beyond every double: its error, matching decimals and rounding drift are n/a.</source>
        <translation>Diese Berechnung wurde aus einer Datei geladen und enthält %1, einen Wert jenseits jeder Double-Zahl: Ihr Fehler, die richtigen Stellen und die Rundungsdrift sind n. v.</translation>
    </message>
    <message>
        <source>Loaded from a file, this calculation is at the denominator %1, an even one: no partial sum of this series ends at an even denominator, so the terms summed, the exact sum, the series error and the rounding drift are n/a.</source>
        <translation>Diese Berechnung wurde aus einer Datei geladen und steht beim Nenner %1, einem geraden: Keine Partialsumme dieser Reihe endet bei einem geraden Nenner, darum sind die summierten Glieder, die exakte Summe, der Reihenfehler und die Rundungsdrift n. v.</translation>
    </message>
    <message>
        <source>Loaded from a file, this calculation is at the denominator %1, below 1: no partial sum of this series ends there, so the terms summed, the exact sum, the series error and the rounding drift are n/a.</source>
        <translation>Diese Berechnung wurde aus einer Datei geladen und steht beim Nenner %1, unter 1: Keine Partialsumme dieser Reihe endet dort, darum sind die summierten Glieder, die exakte Summe, der Reihenfehler und die Rundungsdrift n. v.</translation>
    </message>
</context>
<context>
    <name>zirvo::Dialogs</name>
    <message numerus="yes">
        <source>…and %n more.</source>
        <translation>
            <numerusform>… und %n weitere.</numerusform>
            <numerusform>… und %n weitere.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zirvo::DurableFile</name>
    <message>
        <source>Filename refers to a directory</source>
        <translation>Der Dateiname bezeichnet einen Ordner</translation>
    </message>
    <message>
        <source>It is not a regular file</source>
        <translation>Es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>%1 while writing the folder to the disk</source>
        <translation>%1 beim Schreiben des Ordners auf den Datenträger</translation>
    </message>
</context>
<context>
    <name>zirvo::FilePath</name>
    <message>
        <source>The link “%1” belongs to another user and lies in a shared folder; it is not followed</source>
        <translation>Die Verknüpfung „%1“ gehört einem anderen Benutzer und liegt in einem gemeinsamen Ordner; ihr wird nicht gefolgt</translation>
    </message>
</context>
<context>
    <name>zirvo::LittleArrows</name>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
</context>
<context>
    <name>zirvo::MenuBar1</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Calculate</source>
        <translation>Be&amp;rechnen</translation>
    </message>
    <message>
        <source>Calculate</source>
        <translation>Berechnen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Start Over</source>
        <translation>Neu beginnen</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Fastest</source>
        <translation>Höchstleistung</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>Schneller</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>Langsamer</translation>
    </message>
    <message>
        <source>Convergence</source>
        <translation>Konvergenz</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Zirvo Help</source>
        <translation>Zirvo-Hilfe</translation>
    </message>
    <message>
        <source>About Zirvo</source>
        <translation>Über Zirvo</translation>
    </message>
    <message>
        <source>Show Options</source>
        <translation>Optionen einblenden</translation>
    </message>
    <message>
        <source>Hide Options</source>
        <translation>Optionen ausblenden</translation>
    </message>
</context>
<context>
    <name>zirvo::Numbers</name>
    <message>
        <source>en</source>
        <comment>The language code of this translation, whose decimal separator the Convergence window&apos;s numbers take: de for German</comment>
        <translation>de</translation>
    </message>
</context>
<context>
    <name>zirvo::OpenFailures</name>
    <message>
        <source>Could not open “%1”:
%2.</source>
        <translation>„%1“ konnte nicht geöffnet werden:
%2.</translation>
    </message>
    <message numerus="yes">
        <source>Could not open %n files:</source>
        <translation>
            <numerusform>%n Datei konnte nicht geöffnet werden:</numerusform>
            <numerusform>%n Dateien konnten nicht geöffnet werden:</numerusform>
        </translation>
    </message>
    <message>
        <source>“%1”: %2.</source>
        <translation>„%1“: %2.</translation>
    </message>
    <message numerus="yes">
        <source>And %n more.</source>
        <translation>
            <numerusform>Und %n weitere.</numerusform>
            <numerusform>Und %n weitere.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zirvo::SavedCalculation</name>
    <message>
        <source>It is not a saved calculation: its line %1 is not a number</source>
        <translation>Sie ist keine gespeicherte Berechnung: ihre Zeile %1 ist keine Zahl</translation>
    </message>
    <message>
        <source>Its first seven lines are longer than %1 MiB</source>
        <translation>Ihre ersten sieben Zeilen sind länger als %1 MiB</translation>
    </message>
    <message>
        <source>Its first seven lines are longer than %1 bytes</source>
        <translation>Ihre ersten sieben Zeilen sind länger als %1 Bytes</translation>
    </message>
    <message>
        <source>It is a folder</source>
        <translation>Es ist ein Ordner</translation>
    </message>
    <message>
        <source>It is not a regular file</source>
        <translation>Es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>It is UTF-32 text; only UTF-8 and UTF-16 files are read</source>
        <translation>Es ist UTF-32-Text; nur UTF-8- und UTF-16-Dateien werden gelesen</translation>
    </message>
</context>
<context>
    <name>zirvo::Window1</name>
    <message>
        <source>It is on another computer; only files on this one open</source>
        <translation>Sie liegt auf einem anderen Rechner; nur Dateien auf diesem werden geöffnet</translation>
    </message>
    <message>
        <source>The calculations will only be displayed every %1 calculations. </source>
        <translation>Die Berechnungen werden nur alle %1 Berechnungen angezeigt. </translation>
    </message>
    <message>
        <source>Select a Pi file</source>
        <translation>Pi-Datei auswählen</translation>
    </message>
    <message>
        <source>Only .pi files are accepted</source>
        <translation>Nur .pi-Dateien werden angenommen</translation>
    </message>
    <message>
        <source>Save your Pi</source>
        <translation>Ihr Pi speichern</translation>
    </message>
    <message>
        <source>Enter a filename</source>
        <translation>Dateinamen eingeben</translation>
    </message>
    <message>
        <source>My Pi.pi</source>
        <translation>Mein Pi.pi</translation>
    </message>
    <message>
        <source>Could not save “%1”:
%2.</source>
        <translation>„%1“ konnte nicht gespeichert werden:
%2.</translation>
    </message>
    <message>
        <source>Zirvo</source>
        <translation>Zirvo</translation>
    </message>
    <message>
        <source>This is what pi has been calculated to, so far. </source>
        <translation>So weit ist Pi bisher berechnet. </translation>
    </message>
    <message>
        <source>This is the last calculation that was completed. </source>
        <translation>Dies ist die zuletzt abgeschlossene Berechnung. </translation>
    </message>
    <message>
        <source>Elapsed time spent calculating pi. </source>
        <translation>Die bisher mit der Berechnung von Pi verbrachte Zeit. </translation>
    </message>
    <message>
        <source>Which calculation you are on. </source>
        <translation>Bei welcher Berechnung Sie gerade sind. </translation>
    </message>
    <message>
        <source>Welcome to Zirvo. </source>
        <translation>Willkommen bei Zirvo. </translation>
    </message>
    <message>
        <source>Speed slider-how fast the calculations go. </source>
        <translation>Geschwindigkeitsregler – wie schnell die Berechnungen laufen. </translation>
    </message>
    <message>
        <source>Maxaimum: 1 per second</source>
        <translation>Maximum: 1 pro Sekunde</translation>
    </message>
    <message>
        <source>Minimum: One every 1/1000 second</source>
        <translation>Minimum: eine alle 1/1000 Sekunde</translation>
    </message>
    <message>
        <source>Click here to show or hide the options. </source>
        <translation>Hier klicken, um die Optionen ein- oder auszublenden. </translation>
    </message>
    <message>
        <source>Start or resume calculating. </source>
        <translation>Die Berechnung starten oder fortsetzen. </translation>
    </message>
    <message>
        <source>Calculate</source>
        <translation>Berechnen</translation>
    </message>
    <message>
        <source>Pause the calculation. </source>
        <translation>Die Berechnung anhalten. </translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Start the calculation from the beggining. </source>
        <translation>Die Berechnung von vorn beginnen. </translation>
    </message>
    <message>
        <source>Start Over</source>
        <translation>Neu beginnen</translation>
    </message>
    <message>
        <source>Save the current calculation of pi. </source>
        <translation>Die aktuelle Berechnung von Pi speichern. </translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Open a .pi file. </source>
        <translation>Eine .pi-Datei öffnen. </translation>
    </message>
    <message>
        <source>You can also open .pi files by dragging them onto the main window or double-clicking them. </source>
        <translation>.pi-Dateien lassen sich auch öffnen, indem Sie sie auf das Hauptfenster ziehen oder doppelt anklicken. </translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Accuracy:</source>
        <translation>Präzision:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>Calculation #:</source>
        <translation>Berechnung Nr.:</translation>
    </message>
    <message>
        <source>Options: </source>
        <translation>Optionen: </translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Flink</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Träge</translation>
    </message>
    <message>
        <source>Makes the computer calculate pi as fast as it can. </source>
        <translation>Lässt den Computer Pi so schnell berechnen, wie er kann. </translation>
    </message>
    <message>
        <source>Fastest Performance</source>
        <translation>Höchstleistung</translation>
    </message>
    <message>
        <source>Display every</source>
        <translation>Anzeige alle</translation>
    </message>
    <message>
        <source>calculations</source>
        <translation>Berechnungen</translation>
    </message>
    <message>
        <source>Options:  </source>
        <translation>Optionen:  </translation>
    </message>
    <message>
        <source>Approximation of pi</source>
        <translation>Näherungswert von Pi</translation>
    </message>
    <message>
        <source>Display every so many calculations</source>
        <translation>Anzeige nach so vielen Berechnungen</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Change the display frequency</source>
        <translation>Anzeigehäufigkeit ändern</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Calculating</source>
        <translation>Berechnung läuft</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Trennlinie</translation>
    </message>
    <message>
        <source>Its line %1 is longer than %2 characters</source>
        <translation>Zeile %1 ist länger als %2 Zeichen</translation>
    </message>
    <message>
        <source>Finished: no further term can change this value.</source>
        <translation>Fertig: Kein weiteres Glied kann diesen Wert noch ändern.</translation>
    </message>
    <message>
        <source>Every term from here on is less than half the last binary place of the approximation, so adding it gives the same number back. In double precision this is as close as the series comes.</source>
        <translation>Jedes weitere Glied ist kleiner als die Hälfte der letzten Binärstelle der Näherung; es dazuzuzählen ergibt dieselbe Zahl. Näher kommt die Reihe in doppelter Genauigkeit nicht heran.</translation>
    </message>
    <message>
        <source>Finished: the count of terms is at the largest number Zirvo can hold.</source>
        <translation>Fertig: Die Zahl der Glieder ist bei der größten Zahl, die Zirvo fassen kann.</translation>
    </message>
    <message>
        <source>The denominator cannot grow any further, so no further term can be added.</source>
        <translation>Der Nenner kann nicht weiter wachsen, also kann kein weiteres Glied dazukommen.</translation>
    </message>
    <message>
        <source>The value is beyond every double (INF, -INF or NAN): adding or subtracting a term gives it back as it is.</source>
        <translation>Der Wert liegt jenseits jeder Double-Zahl (INF, -INF oder NAN): Ein Glied zu addieren oder abzuziehen gibt ihn unverändert zurück.</translation>
    </message>
</context>
<context>
    <name>zirvo::Window2</name>
    <message>
        <source>Zirvo is a nice little application who&apos;s main purpose is to calculate Pi. </source>
        <translation>Zirvo ist ein nettes kleines Programm, das vor allem Pi berechnet. </translation>
    </message>
    <message>
        <source>I added some features to the core functionallity just to have some fun. Here are some of the features and actions: </source>
        <translation>Einfach zum Spaß habe ich dem Kern ein paar Funktionen hinzugefügt. Hier einige der Funktionen und Aktionen: </translation>
    </message>
    <message>
        <source>The Options: </source>
        <translation>Die Optionen: </translation>
    </message>
    <message>
        <source>Speed slider: Adjusts the speed of the calculation. Minimum=1/1000 of a second. Maximum=1 second. </source>
        <translation>Geschwindigkeitsregler: Stellt das Tempo der Berechnung ein. Minimum=1/1000 Sekunde. Maximum=1 Sekunde. </translation>
    </message>
    <message>
        <source>Fastest performance: Makes your computer calculate pi at its fastest pssible rate. </source>
        <translation>Höchstleistung: Lässt Ihren Computer Pi so schnell wie möglich berechnen. </translation>
    </message>
    <message>
        <source>Display frequency: Displays the calculation after this many calculations have gone by. </source>
        <translation>Anzeige alle: Zeigt die Berechnung nach so vielen Berechnungen an. </translation>
    </message>
    <message>
        <source>Calculate: Starts/resumes calculating pi. </source>
        <translation>Berechnen: Startet die Berechnung von Pi oder setzt sie fort. </translation>
    </message>
    <message>
        <source>Pause: Pauses the calculation. </source>
        <translation>Anhalten: Hält die Berechnung an. </translation>
    </message>
    <message>
        <source>Start Over: Starts the calculation from the beggining. </source>
        <translation>Neu beginnen: Beginnt die Berechnung von vorn. </translation>
    </message>
    <message>
        <source>Save: Saves your current pi calculation into a .pi file. </source>
        <translation>Speichern: Speichert die aktuelle Berechnung in einer .pi-Datei. </translation>
    </message>
    <message>
        <source>Open: Opens a saved pi file. </source>
        <translation>Öffnen: Öffnet eine gespeicherte .pi-Datei. </translation>
    </message>
    <message>
        <source>Time: Elapsed time calculating the current pi. </source>
        <translation>Zeit: Die bisherige Rechenzeit für das aktuelle Pi. </translation>
    </message>
    <message>
        <source>Accuracy: This is the last calculation that was computed. </source>
        <translation>Präzision: Die zuletzt ausgeführte Berechnung. </translation>
    </message>
    <message>
        <source>Calculation #: How many calculations have been done. </source>
        <translation>Berechnung Nr.: Wie viele Berechnungen ausgeführt wurden. </translation>
    </message>
    <message>
        <source>I used the formula 4(1-1/3+1/5-1/7...+1/(4n-3)-1/(4n-1)) to calculate pi. </source>
        <translation>Ich berechne Pi mit der Formel 4(1-1/3+1/5-1/7...+1/(4n-3)-1/(4n-1)). </translation>
    </message>
    <message>
        <source>Thank you for using Zirvo! </source>
        <translation>Danke, dass Sie Zirvo verwenden! </translation>
    </message>
    <message>
        <source>Zirvo Help</source>
        <translation>Zirvo-Hilfe</translation>
    </message>
</context>
</TS>
