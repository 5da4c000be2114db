// The page's translated texts, one namespace per language; Arabic names the school and its requirements page.
import type { Branding } from '../requirements';

export interface TranslationTexts {
  description: string;
  disclaimer: string;
  runSystemCheck: string;
  downloadReport: string;
  logs: {
    systemLogsTitle: string;
    noLogsMessage: string;
  };
  table: {
    parameterHeader: string;
    currentStatusHeader: string;
    expectedStatusHeader: string;
    compatibleHeader: string;
    yes: string;
    no: string;
  };
}

export type LanguageCode = 'en' | 'de' | 'fr' | 'it' | 'ar';

export type Resources = Record<LanguageCode, { translation: TranslationTexts }>;

const en: TranslationTexts = {
  description:
    'With our practical tool, you can check if your device is suitable for exams and classes. Just start the check and find out if your device meets the requirements.',
  disclaimer: 'If you have any questions or issues, please contact our IT support.',
  runSystemCheck: 'Run System Check',
  downloadReport: 'Download Compatibility Report',
  logs: {
    systemLogsTitle: 'System Logs',
    noLogsMessage: 'No logs yet. Run system check to see logs.',
  },
  table: {
    parameterHeader: 'Parameter',
    currentStatusHeader: 'Current Status',
    expectedStatusHeader: 'Expected Status',
    compatibleHeader: 'Compatible',
    yes: 'Yes',
    no: 'No',
  },
};

const de: TranslationTexts = {
  description:
    'Mit unserem praktischen Tool können Sie Ihr Gerät auf Prüfungs- und Unterrichtstauglichkeit prüfen. Einfach den Check starten und herausfinden, ob dein Gerät den Vorgaben entspricht.',
  disclaimer: 'Bei Fragen oder Problemen, wende dich an unseren IT-Support.',
  runSystemCheck: 'Systemprüfung ausführen',
  downloadReport: 'Kompatibilitätsbericht herunterladen',
  logs: {
    systemLogsTitle: 'System-Protokolle',
    noLogsMessage: 'Noch keine Protokolle. Führen Sie die Systemprüfung aus, um Protokolle zu sehen.',
  },
  table: {
    parameterHeader: 'Parameter',
    currentStatusHeader: 'Aktueller Status',
    expectedStatusHeader: 'Erwarteter Status',
    compatibleHeader: 'Kompatibel',
    yes: 'Ja',
    no: 'Nein',
  },
};

const fr: TranslationTexts = {
  description:
    'Avec notre outil pratique, vous pouvez vérifier si votre appareil est adapté aux examens et à l\u2019enseignement. Lancez simplement le test pour savoir si votre appareil répond aux exigences.',
  disclaimer: 'En cas de questions ou de problèmes, veuillez contacter notre support informatique.',
  runSystemCheck: 'Exécuter une vérification du système',
  downloadReport: 'Télécharger le rapport de compatibilité',
  logs: {
    systemLogsTitle: 'Journaux système',
    noLogsMessage: 'Aucun journal pour le moment. Exécutez la vérification du système pour voir les journaux.',
  },
  table: {
    parameterHeader: 'Paramètre',
    currentStatusHeader: 'État actuel',
    expectedStatusHeader: 'État attendu',
    compatibleHeader: 'Compatible',
    yes: 'Oui',
    no: 'Non',
  },
};

const it: TranslationTexts = {
  description:
    'Con il nostro pratico strumento puoi verificare se il tuo dispositivo è adatto per esami e lezioni. Avvia semplicemente il controllo per scoprire se il tuo dispositivo soddisfa i requisiti.',
  disclaimer: 'In caso di domande o problemi, contatta il nostro supporto informatico.',
  runSystemCheck: 'Esegui controllo di sistema',
  downloadReport: 'Scarica il rapporto di compatibilità',
  logs: {
    systemLogsTitle: 'Log di sistema',
    noLogsMessage: 'Nessun log ancora. Esegui il controllo di sistema per vedere i log.',
  },
  table: {
    parameterHeader: 'Parametro',
    currentStatusHeader: 'Stato attuale',
    expectedStatusHeader: 'Stato previsto',
    compatibleHeader: 'Compatibile',
    yes: 'Sì',
    no: 'No',
  },
};

function arabic({ name, disclaimerURL }: Pick<Branding, 'name' | 'disclaimerURL'>): TranslationTexts {
  return {
    description:
      'هنا يمكنك بسهولة التحقق من أن جهازك يلبي متطلبات ' +
      name +
      '. تتيح لك أداتنا العملية تحديد ما إذا كان جهازك متوافقاً بسرعة وسهولة. بهذه الطريقة يمكنك التأكد من أنك مجهز بشكل مثالي للحياة المدرسية اليومية. ابدأ الفحص ببساطة واكتشف ما إذا كان جهازك يلبي المواصفات. حظاً موفقاً!',
    disclaimer:
      'ملاحظة: يتحقق هذا الفحص من الحد الأدنى من المتطلبات المدرجة في ' +
      disclaimerURL +
      '. حالياً، لا يتم تقييم مساحة التخزين الحرة لأسباب تقنية. بالإضافة إلى ذلك، يمكن تشغيل الفحص فقط على أجهزة Windows أو Mac مع متصفحات Chrome أو Edge. تنطبق متطلبات مختلفة على علوم الحاسوب وكذلك المهن الكهربائية والإلكترونية، والتي لا يمكن فحصها بهذه الأداة.',
    runSystemCheck: 'تشغيل فحص النظام',
    downloadReport: 'تحميل تقرير التوافق',
    logs: {
      systemLogsTitle: 'سجلات النظام',
      noLogsMessage: 'لا توجد سجلات بعد. قم بتشغيل فحص النظام لرؤية السجلات.',
    },
    table: {
      parameterHeader: 'المعيار',
      currentStatusHeader: 'الحالة الحالية',
      expectedStatusHeader: 'الحالة المطلوبة',
      compatibleHeader: 'متوافق',
      yes: 'نعم',
      no: 'لا',
    },
  };
}

/** All five languages; the branding's values go into the Arabic texts once, here. */
export function buildResources(branding: Pick<Branding, 'name' | 'disclaimerURL'>): Resources {
  return {
    en: { translation: en },
    de: { translation: de },
    fr: { translation: fr },
    it: { translation: it },
    ar: { translation: arabic(branding) },
  };
}
