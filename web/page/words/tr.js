// The page's words in Turkish; the keys, and what each says, are words/en.js's.
// Keys as Turkish keyboards and manuals name them: Enter, Esc, boşluk tuşu (Space), Shift.
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['tr'] = {
  field: 'swarm oyun alanı',
  warning_title: 'Işığa duyarlı epilepsi uyarısı.',
  warning: 'Enter tuşu ya da “Yeni palet” düğmesi basılı tutulduğu sürece ekrandaki bütün renkler ' +
    'saniyede birçok kez değişir: tüm görüntü yanıp söner. Siz ya da izleyen biri yanıp sönen ' +
    'ışığa duyarlıysa bunları kullanmayın: saniyenin onda biri kadar kısa bir basış bile her ' +
    'rengi birden fazla kez değiştirir.',
  reduced: 'Sisteminiz daha az hareket istiyor, bu yüzden bu sayfa renk değişimlerini saniyede üçle ' +
    'sınırlıyor: görüntü yine de yanıp söner, ama daha yavaş.',
  help: 'Fare, bir parmak ya da ok tuşları yönlendirir: soldan sağa, karelerin ne sıklıkla kendi ' +
    'hareketine ve rengine döndüğünü; yukarıdan aşağıya, içindeki komşuların yok sayıldığı ' +
    'yarıçapı. Enter yeni bir palet çeker; Esc oyunu bitirir. Dokunmatik ekranda “Yeni palet” ve ' +
    '“Bitir” aynı işi yapar. “Klibi kaydet” düğmesi, sayfanın klip yapabildiği yerde, son beş ' +
    'saniyeyi GIF olarak saklar; yanıp sönme saniyede üç değişimle sınırlıdır.',
  portrait: 'Daha büyük bir alan için cihazı yatay çevirin.',
  loading: 'Yükleniyor…',
  loading_start: 'Yükleniyor… swarm hazır olur olmaz başlayacak.',
  to_start: 'Başlamak için alana tıklayın ya da dokunun veya boşluk tuşuna basın.',
  arrows: 'Ok tuşları da yönlendirir, Shift ile daha hızlı.',
  stuck: 'Bu sayfayı içeren sayfa swarm\'ın burada başlamasını engelliyor:',
  stuck_link: 'swarm\'ı tek başına açın',
  ended: 'Oyun bitti.',
  play_again_line: 'Yeniden oynamak için “Yeniden oyna” düğmesine basın ya da sayfayı yenileyin.',
  start: 'Başlat',
  palette: 'Yeni palet',
  end: 'Bitir',
  clip: 'Klibi kaydet',
  clip_saving: 'Klip kaydediliyor…',
  fullscreen: 'Tam ekran',
  fullscreen_leave: 'Tam ekrandan çık',
  again: 'Yeniden oyna',
  close: 'Kapat',
  clip_image: 'Klip: alanın son beş saniyesi',
  clip_framed: 'Bu sayfayı içeren sayfa dosyanın size ulaşmasını engelleyebilir. Klibi saklamak için resme sağ ' +
    'tıklayın ya da basılı tutun ve resmi kaydedin. Ya da swarm\'ı tek başına açın:',
  clip_saved: 'Klip {name} olarak kaydedildi.',
  clip_made: 'Klip oluşturuldu.',
  clip_shared: 'Klip paylaşıldı.',
  clip_failed: 'Klip oluşturulamadı.',
  clip_stopped: '“Klibi kaydet” düğmesi burada artık çalışmıyor.',
  cannot_run: 'swarm burada çalışamaz.',
  open_tab: 'swarm\'ı ayrı bir sekmede açın:',
  as_file: 'Bu sayfa bir dosya olarak açıldı ve bu tarayıcı böyle bir sayfanın {file} dosyasını ' +
    'yüklemesine izin vermiyor. Bunun yerine sayfanın klasörünü bir sunucuyla sunun ve sunucunun ' +
    'verdiği adresi açın: swarm\'ın kaynağından {serve} ya da herhangi bir statik web sunucusu ' +
    '(örneğin klasörde {http}).',
  server_said: '{file} alınamadı: sunucu {status} yanıtını verdi. Sayfanın klasöründe index.html\'in yanında ' +
    'bulunmalı.',
  network_down: '{file} alınamadı: ağ ya da sunucu çalışmıyor. Yeniden denemek için sayfayı yenileyin.',
  frame_refuses: 'Bu sayfanın gösterildiği çerçeve programı yüklemesini engelliyor.',
  no_wasm: 'Bu tarayıcıda swarm\'ın üzerinde çalıştığı WebAssembly yok. Güncel bir Firefox, Chrome, Edge ya da ' +
    'Safari\'de var; ayarlarında JavaScript\'i yeniden açarsanız belki bu tarayıcıda da olur.',
  not_prepared: 'Bu tarayıcı programı hazırlayamadı ({error}).',
  stopped: 'Program durdu: {error}.',
  ended_status: 'Program {status} durumuyla sona erdi.',
  ended_status_said: 'Program {status} durumuyla sona erdi: {error}.',
};
