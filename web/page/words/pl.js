// The page's words in Polish; the keys, and what each says, are words/en.js's.
// Keys as Polish keyboards and manuals name them: Enter, Esc, spacja, Shift.
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['pl'] = {
  field: 'Pole gry swarm',
  warning_title: 'Ostrzeżenie o padaczce fotogennej.',
  warning: 'Dopóki klawisz Enter lub przycisk „Nowa paleta” jest wciśnięty, wszystkie kolory na ' +
    'ekranie zmieniają się wiele razy na sekundę: cały obraz miga. Jeśli ty lub ktokolwiek z ' +
    'oglądających jest wrażliwy na migające światło, nie używaj ich: nawet krótkie naciśnięcie, ' +
    'przez jedną dziesiątą sekundy, zmienia każdy kolor więcej niż raz.',
  reduced: 'Twój system prosi o ograniczenie ruchu, więc ta strona ogranicza zmiany kolorów do ' +
    'trzech na sekundę: obraz nadal miga, ale wolniej.',
  help: 'Mysz, palec lub klawisze strzałek sterują: od lewej do prawej, jak często kwadraty wracają ' +
    'do własnego ruchu i koloru; od góry do dołu, promień, w którym sąsiedzi są pomijani. Enter ' +
    'losuje nową paletę; Esc kończy grę. Na ekranie dotykowym to samo robią „Nowa paleta” i ' +
    '„Koniec”. „Zapisz klip” – tam, gdzie strona może go utworzyć – zachowuje ostatnie pięć ' +
    'sekund jako GIF, z miganiem ograniczonym do trzech zmian na sekundę.',
  portrait: 'Obróć urządzenie poziomo, aby pole było większe.',
  loading: 'Wczytywanie…',
  loading_start: 'Wczytywanie… swarm ruszy, gdy tylko będzie gotowy.',
  to_start: 'Kliknij pole lub dotknij go albo naciśnij spację, aby zacząć.',
  arrows: 'Klawisze strzałek też sterują, szybciej z klawiszem Shift.',
  stuck: 'Strona, w której osadzono tę stronę, nie pozwala tu uruchomić swarm:',
  stuck_link: 'otwórz swarm osobno',
  ended: 'Gra się skończyła.',
  play_again_line: 'Naciśnij „Zagraj ponownie” albo odśwież stronę, aby zagrać jeszcze raz.',
  start: 'Rozpocznij',
  palette: 'Nowa paleta',
  end: 'Koniec',
  clip: 'Zapisz klip',
  clip_saving: 'Zapisywanie klipu…',
  fullscreen: 'Pełny ekran',
  fullscreen_leave: 'Zamknij pełny ekran',
  again: 'Zagraj ponownie',
  close: 'Zamknij',
  clip_image: 'Klip: ostatnie pięć sekund pola',
  clip_framed: 'Strona, w której osadzono tę stronę, może zatrzymać plik. Aby zachować klip, kliknij obraz prawym ' +
    'przyciskiem myszy lub przytrzymaj go palcem i zapisz obraz. Możesz też otworzyć swarm osobno:',
  clip_saved: 'Klip zapisany jako {name}.',
  clip_made: 'Klip utworzony.',
  clip_shared: 'Klip udostępniony.',
  clip_failed: 'Nie udało się utworzyć klipu.',
  clip_stopped: 'Przycisk „Zapisz klip” przestał tu działać.',
  cannot_run: 'swarm nie może tu działać.',
  open_tab: 'Otwórz swarm w osobnej karcie:',
  as_file: 'Ta strona została otwarta jako plik, a ta przeglądarka nie pozwala takiej stronie wczytać {file}. ' +
    'Udostępnij folder strony przez serwer i otwórz adres, który poda serwer: {serve} ze źródeł swarm ' +
    'albo dowolny statyczny serwer WWW (na przykład {http} w folderze).',
  server_said: 'Nie udało się pobrać {file}: serwer odpowiedział {status}. Folder strony powinien zawierać ten plik ' +
    'obok index.html.',
  network_down: 'Nie udało się pobrać {file}: sieć lub serwer nie działa. Odśwież stronę, aby spróbować ponownie.',
  frame_refuses: 'Ramka, w której wyświetlana jest ta strona, nie pozwala jej wczytać programu.',
  no_wasm: 'Ta przeglądarka nie ma WebAssembly, na którym działa swarm. Ma go aktualny Firefox, Chrome, Edge ' +
    'lub Safari; być może również ta przeglądarka, jeśli ponownie włączysz JavaScript w jej ustawieniach.',
  not_prepared: 'Ta przeglądarka nie mogła przygotować programu ({error}).',
  stopped: 'Program się zatrzymał: {error}.',
  ended_status: 'Program zakończył się ze stanem {status}.',
  ended_status_said: 'Program zakończył się ze stanem {status}: {error}.',
};
