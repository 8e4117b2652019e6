#include "charset_texts.h"

#include <map>
#include <random>

namespace wrenfold::bench {

namespace {

const std::map<std::string, std::vector<std::string>>& Languages() {
    static const std::map<std::string, std::vector<std::string>> kLanguages = {
        {"japanese",
         {
             "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
             "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
             "東京駅から新幹線に乗って、約2時間半で京都に着きます。",
             "明日の会議は午前10時から第3会議室で行われる予定です。",
             "この商品は全国のコンビニエンスストアでお買い求めいただけます。",
             "春はあけぼの。やうやう白くなりゆく山ぎは、少しあかりて、紫だちたる雲の細くたなびきたる。",
             "日本語の文章には、漢字と平仮名と片仮名が混じっています。",
             "詳しくは、ホームページ（www.example.jp）をご覧ください。",
             "彼は毎朝6時に起きて、近くの公園を散歩してから朝ご飯を食べる。",
             "図書館で借りた本を、来週の月曜日までに返さなければならない。",
             "「ありがとうございます」と、店員さんは笑顔で言った。",
             "台風の影響で、今日の午後から雨が強くなるでしょう。",
         }},
        {"chinese",
         {
             "我能吞下玻璃而不伤身体。",
             "天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往，秋收冬藏。",
             "中华人民共和国的首都是北京，上海是最大的城市。",
             "今天天气很好，我们一起去公园散步吧！",
             "这本书一共有12章，每一章都讲了一个不同的故事。",
             "学而时习之，不亦说乎？有朋自远方来，不亦乐乎？",
             "请在下午3点以前把报告发到我的邮箱。",
             "长江是中国最长的河流，全长约6300公里。",
             "他每天早上坐地铁去上班，晚上回家做饭。",
             "《红楼梦》是中国古典小说的巅峰之作。",
             "会议将在明天上午九点开始，请大家准时参加。",
         }},
        {"chinese-traditional",
         {
             "我能吞下玻璃而不傷身體。",
             "天地玄黃，宇宙洪荒。日月盈昃，辰宿列張。寒來暑往，秋收冬藏。",
             "臺北是臺灣最大的城市，也是政治和經濟的中心。",
             "今天天氣很好，我們一起去公園散步吧！",
             "這本書一共有12章，每一章都講了一個不同的故事。",
             "學而時習之，不亦說乎？有朋自遠方來，不亦樂乎？",
             "請在下午3點以前把報告寄到我的信箱。",
             "他每天早上坐捷運去上班，晚上回家做飯。",
             "會議將在明天上午九點開始，請大家準時參加。",
             "「你好嗎？」她笑著問道。",
         }},
        {"korean",
         {
             "다람쥐 헌 쳇바퀴에 타고파.",
             "키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다.",
             "대한민국의 수도는 서울이며, 인구는 약 950만 명이다.",
             "오늘은 날씨가 맑고 따뜻해서 산책하기 좋습니다.",
             "이 책은 모두 12장으로 이루어져 있으며, 각 장마다 다른 이야기를 담고 있다.",
             "회의는 내일 오전 10시에 3층 회의실에서 열릴 예정입니다.",
             "한글은 세종대왕이 1443년에 만든 글자이다.",
             "지하철을 타고 학교에 가는 데 30분쯤 걸립니다.",
             "자세한 내용은 홈페이지를 참고하시기 바랍니다.",
             "그는 매일 아침 6시에 일어나서 공원을 산책한다.",
         }},
        {"russian",
         {
             "Съешь же ещё этих мягких французских булок, да выпей чаю.",
             "Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства.",
             "В чащах юга жил бы цитрус? Да, но фальшивый экземпляр!",
             "Все счастливые семьи похожи друг на друга, каждая несчастливая семья несчастлива по-своему.",
             "Поезд отправляется с третьего пути в 18:45, прибытие в Москву утром.",
             "Мы договорились встретиться у входа в библиотеку в понедельник.",
             "Погода сегодня тёплая и солнечная, ветер слабый, без осадков.",
             "Пожалуйста, пришлите отчёт до конца недели, чтобы мы успели его обсудить.",
         }},
        {"western",
         {
             "Portez ce vieux whisky au juge blond qui fume.",
             "Voyez le brick géant que j'examine près du wharf, à côté de l'île.",
             "Falsches Üben von Xylophonmusik quält jeden größeren Zwerg.",
             "El pingüino Wenceslao hizo kilómetros bajo exhaustiva lluvia y frío, añoraba a su querido cachorro.",
             "La réunion aura lieu à 14 h dans la salle de conférence, au deuxième étage.",
             "Die Straße vor dem Bahnhof ist wegen Bauarbeiten bis Freitag gesperrt.",
             "¿Dónde está la estación de tren más cercana, por favor?",
             "Il ragazzo è andato al mercato e ha comprato pane e caffè.",
             "Il était une fois, dans un pays lointain, un roi qui aimait les énigmes.",
         }},
        {"central",
         {
             "Příliš žluťoučký kůň úpěl ďábelské ódy.",
             "Zażółć gęślą jaźń.",
             "Pchnąć w tę łódź jeża lub ośm skrzyń fig.",
             "Nechť již hříšné saxofony ďáblů rozezvučí síň úděsnými tóny waltzu, tanga a quickstepu.",
             "Na základě výsledků měření bylo rozhodnuto, že čerpadlo bude vyměněno.",
             "Mężny bądź, chroń pułk twój i sześć flag.",
         }},
        {"greek",
         {
             "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.",
             "Τάχιστη αλώπηξ βαφής ψημένη γη, δρασκελίζει υπέρ νωθρού κυνός.",
             "Η συνάντηση θα γίνει αύριο στις 10 το πρωί στο γραφείο μας.",
             "Η Αθήνα είναι η πρωτεύουσα και η μεγαλύτερη πόλη της Ελλάδας.",
         }},
        {"turkish",
         {
             "Pijamalı hasta yağız şoföre çabucak güvendi.",
             "Toplantı yarın sabah saat onda üçüncü katta yapılacak.",
             "İstanbul, Türkiye'nin en kalabalık şehridir.",
             "Çocuklar bahçede oynarken güneş yavaş yavaş batıyordu.",
         }},
        {"hebrew",
         {
             "דג סקרן שט בים מאוכזב ולפתע מצא חברה.",
             "הפגישה תתקיים מחר בשעה עשר בבוקר בחדר הישיבות.",
             "ירושלים היא עיר הבירה של ישראל.",
             "הילדים שיחקו בחצר עד שהשמש שקעה.",
         }},
        {"arabic",
         {
             "نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر ومغلف بجلد أزرق.",
             "سيعقد الاجتماع غدا في الساعة العاشرة صباحا، في قاعة المؤتمرات.",
             "القاهرة هي عاصمة مصر وأكبر مدنها.",
             "كان الأطفال يلعبون في الحديقة حتى غروب الشمس.",
         }},
        {"baltic",
         {
             "Įlinkdama fechtuotojo špaga sublykčiojusi pragręžė apvalų arbūzą.",
             "Glāžšķūņa rūķīši dzērumā čiepj Baha koncertflīģeļu vākus.",
             "Susitikimas vyks rytoj dešimtą valandą ryto.",
             "Rīga ir Latvijas galvaspilsēta un lielākā pilsēta.",
         }},
        {"thai",
         {
             "เป็นมนุษย์สุดประเสริฐเลิศคุณค่า กว่าบรรดาฝูงสัตว์เดรัจฉาน",
             "การประชุมจะจัดขึ้นในวันพรุ่งนี้ เวลาสิบโมงเช้า ที่ห้องประชุมชั้นสาม",
             "กรุงเทพมหานครเป็นเมืองหลวงของประเทศไทย",
             "เด็ก ๆ เล่นกันในสวนจนพระอาทิตย์ตกดิน",
         }},
    };
    return kLanguages;
}

}  // namespace

const std::vector<std::string>& SentencesIn(const std::string& language) {
    static const std::vector<std::string> kNone;
    const auto found = Languages().find(language);
    return found == Languages().end() ? kNone : found->second;
}

std::string TextIn(const std::string& language, std::size_t size) {
    const std::vector<std::string>& sentences = SentencesIn(language);
    std::string text;
    if (sentences.empty()) return text;
    std::mt19937 random(20270105);
    while (text.size() < size) {
        text += sentences[random() % sentences.size()];
        text += ' ';
    }
    return text;
}

}  // namespace wrenfold::bench
