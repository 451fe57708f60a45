// The page's words in German; the keys, and what each says, are words/en.js's.
// Keys as German keyboards and manuals name them: Eingabetaste (Enter), Esc, Leertaste,
// Umschalttaste (⇧).
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['de'] = {
  field: 'Das Spielfeld von swarm',
  warning_title: 'Warnhinweis zu fotosensibler Epilepsie.',
  warning: 'Solange die Eingabetaste (Enter) oder die Schaltfläche „Neue Palette“ gedrückt gehalten ' +
    'wird, wechseln alle Farben auf dem Bildschirm viele Male pro Sekunde: Das ganze Bild ' +
    'blinkt. Wenn Sie oder jemand, der zusieht, empfindlich auf blinkendes Licht reagiert, ' +
    'benutzen Sie weder die Taste noch die Schaltfläche: Schon ein kurzer Druck von einer ' +
    'Zehntelsekunde wechselt jede Farbe mehr als einmal.',
  reduced: 'Ihr System ist auf „Bewegung reduzieren“ eingestellt, deshalb begrenzt diese Seite die ' +
    'Farbwechsel auf drei pro Sekunde: Das Bild blinkt weiterhin, nur langsamer.',
  help: 'Die Maus, ein Finger oder die Pfeiltasten steuern: von links nach rechts, wie oft Quadrate ' +
    'zu ihrer eigenen Bewegung und Farbe zurückkehren; von oben nach unten, der Radius, ' +
    'innerhalb dessen Nachbarn nicht beachtet werden. Die Eingabetaste zieht eine neue Palette; ' +
    'Esc beendet das Spiel. Auf einem Touchscreen tun „Neue Palette“ und „Ende“ dasselbe. „Clip ' +
    'speichern“ sichert, wo die Seite das kann, die letzten fünf Sekunden als GIF, mit höchstens ' +
    'drei Farbwechseln pro Sekunde.',
  portrait: 'Drehen Sie das Gerät quer für ein größeres Spielfeld.',
  loading: 'Wird geladen…',
  loading_start: 'Wird geladen… swarm startet, sobald es bereit ist.',
  to_start: 'Klicken oder tippen Sie auf das Spielfeld oder drücken Sie die Leertaste, um zu beginnen.',
  arrows: 'Die Pfeiltasten steuern auch, schneller mit der Umschalttaste.',
  stuck: 'Die Seite, in die diese Seite eingebettet ist, hindert swarm daran, hier zu starten:',
  stuck_link: 'swarm separat öffnen',
  ended: 'Das Spiel ist zu Ende.',
  play_again_line: 'Drücken Sie „Nochmal spielen“ oder laden Sie die Seite neu, um noch einmal zu ' +
    'spielen.',
  start: 'Start',
  palette: 'Neue Palette',
  end: 'Ende',
  clip: 'Clip speichern',
  clip_saving: 'Clip wird gespeichert…',
  fullscreen: 'Vollbild',
  fullscreen_leave: 'Vollbild beenden',
  again: 'Nochmal spielen',
  close: 'Schließen',
  clip_image: 'Der Clip: die letzten fünf Sekunden des Spielfelds',
  clip_framed: 'Die Seite, in die diese Seite eingebettet ist, verhindert möglicherweise, dass Sie ' +
    'die Datei erhalten. Um den Clip zu behalten, klicken Sie mit der rechten Maustaste auf das ' +
    'Bild oder halten Sie es gedrückt, und speichern Sie das Bild. Oder öffnen Sie swarm separat:',
  clip_saved: 'Clip gespeichert als {name}.',
  clip_made: 'Clip erstellt.',
  clip_shared: 'Clip geteilt.',
  clip_failed: 'Der Clip konnte nicht erstellt werden.',
  clip_stopped: '„Clip speichern“ funktioniert hier nicht mehr.',
  cannot_run: 'swarm kann hier nicht laufen.',
  open_tab: 'swarm in einem eigenen Tab öffnen:',
  as_file: 'Diese Seite wurde als Datei geöffnet, und dieser Browser lässt eine solche Seite {file} nicht ' +
    'laden. Stellen Sie stattdessen den Ordner der Seite über einen Server bereit und öffnen Sie die ' +
    'Adresse, die er nennt: {serve} aus dem Quellcode von swarm oder ein beliebiger statischer Webserver ' +
    '(zum Beispiel {http} im Ordner).',
  server_said: '{file} konnte nicht abgerufen werden: Der Server antwortete {status}. Der Ordner der Seite sollte ' +
    'die Datei neben index.html enthalten.',
  network_down: '{file} konnte nicht abgerufen werden: Das Netzwerk oder der Server ist nicht erreichbar. Laden Sie ' +
    'die Seite neu, um es noch einmal zu versuchen.',
  frame_refuses: 'Der Rahmen, in dem diese Seite angezeigt wird, hindert sie daran, das Programm zu laden.',
  no_wasm: 'Dieser Browser hat kein WebAssembly, auf dem swarm läuft. Ein aktueller Firefox, Chrome, Edge oder ' +
    'Safari hat es; vielleicht auch dieser Browser, wenn Sie JavaScript in seinen Einstellungen wieder ' +
    'einschalten.',
  not_prepared: 'Dieser Browser konnte das Programm nicht vorbereiten ({error}).',
  stopped: 'Das Programm wurde angehalten: {error}.',
  ended_status: 'Das Programm endete mit Status {status}.',
  ended_status_said: 'Das Programm endete mit Status {status}: {error}.',
};
