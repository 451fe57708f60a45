// The page's words in Italian; the keys, and what each says, are words/en.js's.
// Keys as Italian keyboards and manuals name them: Invio (↵), Esc, barra spaziatrice, Maiusc (⇧).
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['it'] = {
  field: 'Il campo di swarm',
  warning_title: 'Avvertenza sull\'epilessia fotosensibile.',
  warning: 'Finché il tasto Invio (↵) o il pulsante «Nuova tavolozza» è tenuto premuto, tutti i ' +
    'colori sullo schermo cambiano molte volte al secondo: l\'intera immagine lampeggia. Se tu o ' +
    'chiunque stia guardando siete sensibili alle luci lampeggianti, non usarli: anche una ' +
    'pressione breve, di un decimo di secondo, cambia ogni colore più di una volta.',
  reduced: 'Il tuo sistema chiede meno movimento, quindi questa pagina limita i cambi di colore a ' +
    'tre al secondo: l\'immagine continua a lampeggiare, ma più lentamente.',
  help: 'Il mouse, un dito o i tasti freccia guidano: da sinistra a destra, quanto spesso i quadrati ' +
    'tornano al proprio movimento e al proprio colore; dall\'alto in basso, il raggio entro cui ' +
    'i vicini sono ignorati. Invio estrae una nuova tavolozza; Esc termina la partita. Su uno ' +
    'schermo touch, «Nuova tavolozza» e «Fine» fanno lo stesso. «Salva clip», dove la pagina può ' +
    'crearne uno, conserva gli ultimi cinque secondi come GIF, con il lampeggio limitato a tre ' +
    'cambi al secondo.',
  portrait: 'Ruota il dispositivo in orizzontale per un campo più grande.',
  loading: 'Caricamento…',
  loading_start: 'Caricamento… swarm parte appena è pronto.',
  to_start: 'Fai clic sul campo o toccalo, oppure premi la barra spaziatrice, per iniziare.',
  arrows: 'Anche i tasti freccia guidano, più veloci con Maiusc.',
  stuck: 'La pagina che contiene questa impedisce a swarm di partire qui:',
  stuck_link: 'apri swarm da solo',
  ended: 'La partita è finita.',
  play_again_line: 'Premi «Gioca ancora», o ricarica la pagina, per giocare di nuovo.',
  start: 'Inizia',
  palette: 'Nuova tavolozza',
  end: 'Fine',
  clip: 'Salva clip',
  clip_saving: 'Salvataggio clip…',
  fullscreen: 'Schermo intero',
  fullscreen_leave: 'Esci da schermo intero',
  again: 'Gioca ancora',
  close: 'Chiudi',
  clip_image: 'Il clip: gli ultimi cinque secondi del campo',
  clip_framed: 'La pagina che contiene questa potrebbe impedire che il file ti arrivi. Per tenere il clip, fai clic ' +
    'destro sull\'immagine, o tienila premuta, e salva l\'immagine. Oppure apri swarm da solo:',
  clip_saved: 'Clip salvato come {name}.',
  clip_made: 'Clip creato.',
  clip_shared: 'Clip condiviso.',
  clip_failed: 'Non è stato possibile creare il clip.',
  clip_stopped: '«Salva clip» ha smesso di funzionare qui.',
  cannot_run: 'swarm non può funzionare qui.',
  open_tab: 'Apri swarm in una scheda a sé:',
  as_file: 'Questa pagina è stata aperta come file, e questo browser non permette a una pagina così ' +
    'di caricare {file}. Pubblica invece la cartella della pagina tramite un server e apri ' +
    'l\'indirizzo che il server indica: {serve} dai sorgenti di swarm, o qualsiasi server web ' +
    'statico (per esempio {http} nella cartella).',
  server_said: 'Non è stato possibile scaricare {file}: il server ha risposto {status}. La cartella della pagina ' +
    'dovrebbe contenerlo accanto a index.html.',
  network_down: 'Non è stato possibile scaricare {file}: la rete o il server non funziona. Ricarica la pagina per ' +
    'riprovare.',
  frame_refuses: 'Il riquadro in cui è mostrata questa pagina le impedisce di caricare il programma.',
  no_wasm: 'Questo browser non ha WebAssembly, su cui funziona swarm. Un Firefox, Chrome, Edge o Safari recente ' +
    'lo ha; forse anche questo browser, se riattivi JavaScript nelle sue impostazioni.',
  not_prepared: 'Questo browser non è riuscito a preparare il programma ({error}).',
  stopped: 'Il programma si è fermato: {error}.',
  ended_status: 'Il programma è terminato con lo stato {status}.',
  ended_status_said: 'Il programma è terminato con lo stato {status}: {error}.',
};
