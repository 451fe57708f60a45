// The page's words in French; the keys, and what each says, are words/en.js's.
// Keys as French keyboards and manuals name them: Entrée (↵), Échap, Espace, Maj.
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['fr'] = {
  field: 'Le terrain de swarm',
  warning_title: 'Avertissement sur l\'épilepsie photosensible.',
  warning: 'Tant que la touche Entrée (↵) ou le bouton « Nouvelle palette » est maintenu enfoncé, ' +
    'toutes les couleurs de l\'écran changent de nombreuses fois par seconde : toute l\'image ' +
    'clignote. Si vous-même ou une personne qui regarde êtes sensible aux lumières clignotantes, ' +
    'ne les utilisez pas : même un appui bref, d\'un dixième de seconde, change toutes les ' +
    'couleurs plus d\'une fois.',
  reduced: 'Votre système demande moins d\'animations : cette page limite donc les changements de ' +
    'couleur à trois par seconde. L\'image clignote quand même, mais plus lentement.',
  help: 'La souris, un doigt ou les touches fléchées dirigent : de gauche à droite, la fréquence à ' +
    'laquelle les carrés reprennent leur propre mouvement et leur propre couleur ; de haut en ' +
    'bas, le rayon à l\'intérieur duquel les voisins sont ignorés. Entrée tire une nouvelle ' +
    'palette ; Échap termine la partie. Sur un écran tactile, « Nouvelle palette » et « Fin » ' +
    'font de même. « Enregistrer l\'extrait », là où la page peut en faire un, garde les cinq ' +
    'dernières secondes en GIF, le clignotement limité à trois changements par seconde.',
  portrait: 'Tournez l\'appareil à l\'horizontale pour un terrain plus grand.',
  loading: 'Chargement…',
  loading_start: 'Chargement… swarm démarre dès qu\'il est prêt.',
  to_start: 'Cliquez sur le terrain ou touchez-le, ou appuyez sur Espace, pour commencer.',
  arrows: 'Les touches fléchées dirigent aussi, plus vite avec Maj.',
  stuck: 'La page qui entoure celle-ci empêche swarm de démarrer ici :',
  stuck_link: 'ouvrir swarm seul',
  ended: 'La partie est terminée.',
  play_again_line: 'Appuyez sur « Rejouer », ou rechargez la page, pour rejouer.',
  start: 'Démarrer',
  palette: 'Nouvelle palette',
  end: 'Fin',
  clip: 'Enregistrer l\'extrait',
  clip_saving: 'Enregistrement de l\'extrait…',
  fullscreen: 'Plein écran',
  fullscreen_leave: 'Quitter le plein écran',
  again: 'Rejouer',
  close: 'Fermer',
  clip_image: 'L\'extrait : les cinq dernières secondes du terrain',
  clip_framed: 'La page qui entoure celle-ci peut empêcher le fichier de vous parvenir. Pour garder ' +
    'l\'extrait, faites un clic droit sur l\'image, ou un appui long, et enregistrez l\'image. ' +
    'Ou ouvrez swarm seul :',
  clip_saved: 'Extrait enregistré sous {name}.',
  clip_made: 'Extrait créé.',
  clip_shared: 'Extrait partagé.',
  clip_failed: 'L\'extrait n\'a pas pu être créé.',
  clip_stopped: '« Enregistrer l\'extrait » ne fonctionne plus ici.',
  cannot_run: 'swarm ne peut pas fonctionner ici.',
  open_tab: 'Ouvrir swarm dans un onglet à part :',
  as_file: 'Cette page a été ouverte comme un fichier, et ce navigateur ne permet pas à une telle ' +
    'page de charger {file}. Servez plutôt le dossier de la page et ouvrez l\'adresse que donne ' +
    'le serveur : {serve} depuis les sources de swarm, ou n\'importe quel serveur web statique ' +
    '(par exemple {http} dans le dossier).',
  server_said: '{file} n\'a pas pu être récupéré : le serveur a répondu {status}. Le dossier de la ' +
    'page devrait le contenir, à côté d\'index.html.',
  network_down: '{file} n\'a pas pu être récupéré : le réseau ou le serveur est en panne. Rechargez ' +
    'la page pour réessayer.',
  frame_refuses: 'Le cadre dans lequel cette page est affichée l\'empêche de charger le programme.',
  no_wasm: 'Ce navigateur n\'a pas WebAssembly, sur lequel swarm fonctionne. Un Firefox, Chrome, ' +
    'Edge ou Safari récent l\'a ; ce navigateur aussi, peut-être, si vous réactivez JavaScript ' +
    'dans ses réglages.',
  not_prepared: 'Ce navigateur n\'a pas pu préparer le programme ({error}).',
  stopped: 'Le programme s\'est arrêté : {error}.',
  ended_status: 'Le programme s\'est terminé avec le code {status}.',
  ended_status_said: 'Le programme s\'est terminé avec le code {status} : {error}.',
};
