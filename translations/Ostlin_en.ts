<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>AgentManageWidget</name>
    <message>
        <source>網址管理</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>綁定</source>
        <translation>Bind</translation>
    </message>
    <message>
        <source>數據管理</source>
        <translation>Data management</translation>
    </message>
    <message>
        <source>清空儀器數據</source>
        <translation>Clear device</translation>
    </message>
    <message>
        <source>清空伺服器數據</source>
        <translation>Clear server</translation>
    </message>
    <message>
        <source>檢測項目</source>
        <translation>Tests</translation>
    </message>
    <message>
        <source>寵物</source>
        <translation>Pets</translation>
    </message>
    <message>
        <source>異寵</source>
        <translation>Exotics</translation>
    </message>
    <message>
        <source>大動物</source>
        <translation>Livestock</translation>
    </message>
    <message>
        <source>未綁定伺服器，请綁定</source>
        <translation>No server bound. Please bind one</translation>
    </message>
    <message>
        <source>刪除了數據庫文件，儀器即將重啓！</source>
        <translation>Database file deleted. The instrument will restart!</translation>
    </message>
    <message>
        <source>檢測項目至少選擇一個</source>
        <translation>Select at least one test group</translation>
    </message>
    <message>
        <source>維護</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>清除服務器數據成功!</source>
        <translation>Server data cleared!</translation>
    </message>
    <message>
        <source>是否刪除數據庫!</source>
        <translation>Delete the database?</translation>
    </message>
    <message>
        <source>是否刪除服務器實驗數據!</source>
        <translation>Delete the run data on the server?</translation>
    </message>
    <message>
        <source>伺服器IP地址輸入錯誤！</source>
        <translation>Invalid server IP address!</translation>
    </message>
    <message>
        <source>伺服器端口號輸入錯誤！</source>
        <translation>Invalid server port number!</translation>
    </message>
    <message>
        <source>已綁定伺服器！</source>
        <translation>Server bound!</translation>
    </message>
</context>
<context>
    <name>ButtunTest</name>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <source>繁體中文</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>Português</source>
        <translation>Português</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>記錄儀</source>
        <translation>Built-in printer</translation>
    </message>
    <message>
        <source>印表機</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>PCL列印機</source>
        <translation>PCL printer</translation>
    </message>
    <message>
        <source>手動列印</source>
        <translation>Manual print</translation>
    </message>
    <message>
        <source>即時列印</source>
        <translation>Print at once</translation>
    </message>
    <message>
        <source>貓冠狀病毒</source>
        <translation>Feline coronavirus</translation>
    </message>
    <message>
        <source>貓小病毒</source>
        <translation>Feline parvovirus</translation>
    </message>
    <message>
        <source>貓卡里西病毒</source>
        <translation>Feline calicivirus</translation>
    </message>
    <message>
        <source>貓皰疹病毒</source>
        <translation>Feline herpesvirus</translation>
    </message>
    <message>
        <source>貓呼吸道黴漿菌</source>
        <translation>Feline respiratory mycoplasma</translation>
    </message>
    <message>
        <source>貓披衣菌</source>
        <translation>Feline Chlamydia</translation>
    </message>
    <message>
        <source>弓蟲</source>
        <translation>Toxoplasma</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲</source>
        <translation>Giardia</translation>
    </message>
    <message>
        <source>隱孢子蟲</source>
        <translation>Cryptosporidium</translation>
    </message>
    <message>
        <source>貓抓熱</source>
        <translation>Bartonella</translation>
    </message>
    <message>
        <source>貓免疫不全病毒</source>
        <translation>Feline immunodeficiency virus</translation>
    </message>
    <message>
        <source>貓免疫不全
病毒</source>
        <translation>Feline immuno-
deficiency virus</translation>
    </message>
    <message>
        <source>貓白血病病毒</source>
        <translation>Feline leukaemia virus</translation>
    </message>
    <message>
        <source>貓白血病
病毒</source>
        <translation>Feline leukaemia
virus</translation>
    </message>
    <message>
        <source>萊姆病</source>
        <translation>Lyme disease</translation>
    </message>
    <message>
        <source>貓卡里西病毒
貓皰疹病毒</source>
        <translation>Feline calicivirus
Feline herpesvirus</translation>
    </message>
    <message>
        <source>貓小病毒
貓冠狀病毒</source>
        <translation>Feline parvovirus
Feline coronavirus</translation>
    </message>
    <message>
        <source>犬冠狀病毒</source>
        <translation>Canine coronavirus</translation>
    </message>
    <message>
        <source>犬小病毒</source>
        <translation>Canine parvovirus</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌</source>
        <translation>Canine respiratory mycoplasma</translation>
    </message>
    <message>
        <source>焦蟲不分型</source>
        <translation>Babesia (untyped)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒</source>
        <translation>Canine distemper virus</translation>
    </message>
    <message>
        <source>犬副流感病毒</source>
        <translation>Canine parainfluenza virus</translation>
    </message>
    <message>
        <source>鉤端螺旋體</source>
        <translation>Leptospira</translation>
    </message>
    <message>
        <source>犬輪狀病毒</source>
        <translation>Canine rotavirus</translation>
    </message>
    <message>
        <source>犬腺病毒I型</source>
        <translation>Canine adenovirus 1</translation>
    </message>
    <message>
        <source>犬腺病毒II型</source>
        <translation>Canine adenovirus 2</translation>
    </message>
    <message>
        <source>心絲蟲</source>
        <translation>Heartworm</translation>
    </message>
    <message>
        <source>艾利希體</source>
        <translation>Ehrlichia</translation>
    </message>
    <message>
        <source>犬小病毒
犬冠狀病毒</source>
        <translation>Canine parvovirus
Canine coronavirus</translation>
    </message>
    <message>
        <source>貓披衣菌
貓呼吸道黴漿菌</source>
        <translation>Feline Chlamydia
Feline resp. mycoplasma</translation>
    </message>
    <message>
        <source>鉤端螺旋體
弓蟲</source>
        <translation>Leptospira
Toxoplasma</translation>
    </message>
    <message>
        <source>布氏桿菌</source>
        <translation>Brucella</translation>
    </message>
    <message>
        <source>博德氏菌</source>
        <translation>Bordetella</translation>
    </message>
    <message>
        <source>犬披衣菌
犬呼吸道黴漿菌</source>
        <translation>Canine Chlamydia
Canine resp. mycoplasma</translation>
    </message>
    <message>
        <source>犬披衣菌</source>
        <translation>Canine Chlamydia</translation>
    </message>
    <message>
        <source>狂犬病毒</source>
        <translation>Rabies virus</translation>
    </message>
    <message>
        <source>毛滴蟲</source>
        <translation>Trichomonas</translation>
    </message>
    <message>
        <source>貓免疫不全病毒
貓白血病病毒</source>
        <translation>Feline immunodeficiency v.
Feline leukaemia virus</translation>
    </message>
    <message>
        <source>非洲豬瘟病毒</source>
        <translation>African swine fever virus</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gB基因)</source>
        <translation>Pseudorabies virus (gB gene)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒
(gB基因)</source>
        <translation>Pseudorabies virus
(gB gene)</translation>
    </message>
    <message>
        <source>口蹄疫病毒(通用型)</source>
        <translation>FMD virus (universal)</translation>
    </message>
    <message>
        <source>口蹄疫病毒
(通用型)</source>
        <translation>Foot-and-mouth disease
virus (universal)</translation>
    </message>
    <message>
        <source>豬圓環病毒2型</source>
        <translation>Porcine circovirus 2</translation>
    </message>
    <message>
        <source>猪繁殖与呼吸综合征(通用型)</source>
        <translation>PRRS virus (universal)</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸
綜合徵(通用型)</source>
        <translation>PRRS virus
(universal)</translation>
    </message>
    <message>
        <source>貓抓熱
弓蟲</source>
        <translation>Bartonella
Toxoplasma</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲
毛滴蟲</source>
        <translation>Giardia
Trichomonas</translation>
    </message>
    <message>
        <source>犬焦蟲
吉布森焦蟲</source>
        <translation>Babesia canis
Babesia gibsoni</translation>
    </message>
    <message>
        <source>犬焦蟲</source>
        <translation>Babesia canis</translation>
    </message>
    <message>
        <source>吉布森焦蟲</source>
        <translation>Babesia gibsoni</translation>
    </message>
    <message>
        <source>幽門螺旋桿菌</source>
        <translation>Helicobacter pylori</translation>
    </message>
    <message>
        <source>貓抓熱
心絲蟲</source>
        <translation>Bartonella
Heartworm</translation>
    </message>
    <message>
        <source>犬貧血六項</source>
        <translation>Canine anaemia panel (6)</translation>
    </message>
    <message>
        <source>萊姆病/艾利希體</source>
        <translation>Lyme disease/Ehrlichia</translation>
    </message>
    <message>
        <source>萊姆病
艾利希體</source>
        <translation>Lyme disease
Ehrlichia</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體/犬血巴東</source>
        <translation>A. phagocyt./M. haemocanis</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體
犬血巴東</source>
        <translation>A. phagocytophilum
M. haemocanis</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體</source>
        <translation>Anaplasma phagocytophilum</translation>
    </message>
    <message>
        <source>犬血巴東</source>
        <translation>Mycoplasma haemocanis</translation>
    </message>
    <message>
        <source>犬血液寄生蟲四項</source>
        <translation>Canine blood parasites (4)</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體/心絲蟲</source>
        <translation>A. phagocytophilum/Heartworm</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體
心絲蟲</source>
        <translation>A. phagocytophilum
Heartworm</translation>
    </message>
    <message>
        <source>犬消化道四項</source>
        <translation>Canine GI panel (4)</translation>
    </message>
    <message>
        <source>犬消化道四项</source>
        <translation>Canine GI panel (4)</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲/隱孢子蟲</source>
        <translation>Giardia/Cryptosporidium</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲
隱孢子蟲</source>
        <translation>Giardia
Cryptosporidium</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲/毛滴蟲</source>
        <translation>Giardia/Trichomonas</translation>
    </message>
    <message>
        <source>犬呼吸道四項</source>
        <translation>Canine respiratory panel (4)</translation>
    </message>
    <message>
        <source>犬呼吸道四项</source>
        <translation>Canine respiratory panel (4)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒/犬腺病毒II型</source>
        <translation>Distemper/Adenovirus 2</translation>
    </message>
    <message>
        <source>犬瘟熱病毒
犬腺病毒II型</source>
        <translation>Canine distemper virus
Canine adenovirus 2</translation>
    </message>
    <message>
        <source>犬副流感病毒/博德氏菌</source>
        <translation>Parainfluenza/Bordetella</translation>
    </message>
    <message>
        <source>犬副流感病毒
博德氏菌</source>
        <translation>Canine parainfluenza
Bordetella</translation>
    </message>
    <message>
        <source>鸚鵡博爾納病毒</source>
        <translation>Avian bornavirus</translation>
    </message>
    <message>
        <source>鸚鵡
博爾納病毒</source>
        <translation>Avian
bornavirus</translation>
    </message>
    <message>
        <source>鸚鵡啄羽症病毒</source>
        <translation>Beak and feather disease</translation>
    </message>
    <message>
        <source>鸚鵡
喙羽病病毒</source>
        <translation>Beak and feather
disease virus</translation>
    </message>
    <message>
        <source>法蘭西斯掉羽症</source>
        <translation>French moult</translation>
    </message>
    <message>
        <source>貓貧血四項</source>
        <translation>Feline anaemia panel (4)</translation>
    </message>
    <message>
        <source>貓抓熱/血液微漿菌</source>
        <translation>Bartonella/Haemoplasma</translation>
    </message>
    <message>
        <source>貓抓熱
血液黴漿菌</source>
        <translation>Bartonella
Haemoplasma</translation>
    </message>
    <message>
        <source>血液黴漿菌</source>
        <translation>Haemoplasma</translation>
    </message>
    <message>
        <source>鸚鵡熱披衣菌</source>
        <translation>Chlamydia psittaci</translation>
    </message>
    <message>
        <source>鸚鵡皰疹病毒</source>
        <translation>Psittacid herpesvirus</translation>
    </message>
    <message>
        <source>鴿副黏液病毒</source>
        <translation>Pigeon paramyxovirus</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅰ型</source>
        <translation>Pigeon adenovirus 1</translation>
    </message>
    <message>
        <source>鳥毛滴蟲</source>
        <translation>Trichomonas gallinae</translation>
    </message>
    <message>
        <source>鴿圓環病毒</source>
        <translation>Pigeon circovirus</translation>
    </message>
    <message>
        <source>龜黴漿菌</source>
        <translation>Tortoise mycoplasma</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅱ型</source>
        <translation>Pigeon adenovirus 2</translation>
    </message>
    <message>
        <source>海龜疱疹病毒</source>
        <translation>Sea turtle herpesvirus</translation>
    </message>
    <message>
        <source>副黏病毒/黃病毒</source>
        <translation>Paramyxovirus/Flavivirus</translation>
    </message>
    <message>
        <source>副黏病毒
黃病毒</source>
        <translation>Paramyxovirus
Flavivirus</translation>
    </message>
    <message>
        <source>副黏病毒</source>
        <translation>Paramyxovirus</translation>
    </message>
    <message>
        <source>黃病毒</source>
        <translation>Flavivirus</translation>
    </message>
    <message>
        <source>兔腦孢子蟲</source>
        <translation>Encephalitozoon cuniculi</translation>
    </message>
    <message>
        <source>兔病毒性出血症</source>
        <translation>Rabbit haemorrhagic disease</translation>
    </message>
    <message>
        <source>貂腸炎病毒毒</source>
        <translation>Mink enteritis virus</translation>
    </message>
    <message>
        <source>貂瘟熱病毒</source>
        <translation>Mink distemper virus</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸綜合徵(變異株)</source>
        <translation>PRRS virus (variant)</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸
綜合徵(變異株)</source>
        <translation>PRRS virus
(variant)</translation>
    </message>
    <message>
        <source>豬瘟病毒(通用型)</source>
        <translation>CSF virus (universal)</translation>
    </message>
    <message>
        <source>豬瘟病毒
(通用型)</source>
        <translation>Classical swine fever virus
(universal)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gE基因)</source>
        <translation>Pseudorabies virus (gE gene)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒
(gE基因)</source>
        <translation>Pseudorabies virus
(gE gene)</translation>
    </message>
    <message>
        <source>豬流行性腹瀉病毒(通用型)</source>
        <translation>PED virus (universal)</translation>
    </message>
    <message>
        <source>豬流行性腹瀉
病毒(通用型)</source>
        <translation>Porcine epidemic diarrhoea
virus (universal)</translation>
    </message>
    <message>
        <source>豬傳染性胃腸炎病毒</source>
        <translation>Transmissible gastroenteritis</translation>
    </message>
    <message>
        <source>豬傳染性
胃腸炎病毒</source>
        <translation>Transmissible gastro-
enteritis virus</translation>
    </message>
    <message>
        <source>豬鏈球菌2型</source>
        <translation>Streptococcus suis type 2</translation>
    </message>
    <message>
        <source>乙型腦炎病毒(通用型)</source>
        <translation>Japanese encephalitis (univ.)</translation>
    </message>
    <message>
        <source>乙型腦炎
病毒(通用型)</source>
        <translation>Japanese encephalitis
virus (universal)</translation>
    </message>
    <message>
        <source>豬細小病毒</source>
        <translation>Porcine parvovirus</translation>
    </message>
    <message>
        <source>豬Delta冠狀病毒</source>
        <translation>Porcine deltacoronavirus</translation>
    </message>
    <message>
        <source>豬Delta
冠状病毒</source>
        <translation>Porcine delta-
coronavirus</translation>
    </message>
    <message>
        <source>副豬嗜血桿菌</source>
        <translation>Glaesserella parasuis</translation>
    </message>
    <message>
        <source>小反芻獸疫病毒</source>
        <translation>Peste des petits ruminants</translation>
    </message>
    <message>
        <source>牛結節性皮膚病病毒</source>
        <translation>Lumpy skin disease virus</translation>
    </message>
    <message>
        <source>牛結節性
皮膚病病毒</source>
        <translation>Lumpy skin disease
virus</translation>
    </message>
    <message>
        <source>絲狀支原體絲狀亞種SC型</source>
        <translation>M. mycoides subsp. mycoides SC</translation>
    </message>
    <message>
        <source>絲狀支原體
絲狀亞種SC型</source>
        <translation>Mycoplasma mycoides
subsp. mycoides SC</translation>
    </message>
    <message>
        <source>鸚鵡啄羽症病毒
法蘭西斯掉羽症</source>
        <translation>Beak and feather disease v.
French moult</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體
艾利希體</source>
        <translation>A. phagocytophilum
Ehrlichia</translation>
    </message>
    <message>
        <source>片狀邊蟲</source>
        <translation>Anaplasma platys</translation>
    </message>
    <message>
        <source>利什曼原蟲</source>
        <translation>Leishmania</translation>
    </message>
    <message>
        <source>貂阿留申病病毒</source>
        <translation>Aleutian mink disease virus</translation>
    </message>
    <message>
        <source>貓黴漿菌(加州型)</source>
        <translation>Ca. M. haemominutum</translation>
    </message>
    <message>
        <source>新孢子蟲</source>
        <translation>Neospora</translation>
    </message>
    <message>
        <source>蛇副黏病毒</source>
        <translation>Snake paramyxovirus</translation>
    </message>
    <message>
        <source>貓血液黴漿菌(俄亥俄州型)</source>
        <translation>Mycoplasma haemofelis</translation>
    </message>
    <message>
        <source>貓血液黴漿菌(蘇黎世型)</source>
        <translation>Ca. M. turicensis</translation>
    </message>
    <message>
        <source>貓血液黴漿菌</source>
        <translation>Feline haemoplasma</translation>
    </message>
    <message>
        <source>嗜肝DNA病毒</source>
        <translation>Hepadnavirus</translation>
    </message>
    <message>
        <source>發熱伴血小板減少綜合症</source>
        <translation>SFTS virus</translation>
    </message>
    <message>
        <source>犬流感病毒</source>
        <translation>Canine influenza virus</translation>
    </message>
    <message>
        <source>犬呼吸道冠狀病毒</source>
        <translation>Canine respiratory coronavirus</translation>
    </message>
    <message>
        <source>犬疱疹病毒1型</source>
        <translation>Canine herpesvirus 1</translation>
    </message>
    <message>
        <source>犬肺炎病毒</source>
        <translation>Canine pneumovirus</translation>
    </message>
    <message>
        <source>犬呼吸道病原六項</source>
        <translation>Canine respiratory panel (6)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒
犬副流感病毒</source>
        <translation>Canine distemper virus
Canine parainfluenza</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌
犬流感病毒</source>
        <translation>Canine resp. mycoplasma
Canine influenza virus</translation>
    </message>
    <message>
        <source>肝簇蟲</source>
        <translation>Hepatozoon</translation>
    </message>
    <message>
        <source>禽胃酵母</source>
        <translation>Avian gastric yeast</translation>
    </message>
    <message>
        <source>錦鯉疱疹病毒</source>
        <translation>Koi herpesvirus</translation>
    </message>
    <message>
        <source>蜥蜴隱孢子蟲</source>
        <translation>Lizard Cryptosporidium</translation>
    </message>
    <message>
        <source>蛇隱孢子蟲
蜥蜴隱孢子蟲</source>
        <translation>Snake Cryptosporidium
Lizard Cryptosporidium</translation>
    </message>
    <message>
        <source>蛇隱孢子蟲</source>
        <translation>Snake Cryptosporidium</translation>
    </message>
    <message>
        <source>陸龜疱疹病毒</source>
        <translation>Tortoise herpesvirus</translation>
    </message>
    <message>
        <source>沙門氏菌</source>
        <translation>Salmonella</translation>
    </message>
    <message>
        <source>貓貧血六項</source>
        <translation>Feline anaemia panel (6)</translation>
    </message>
    <message>
        <source>貓黴漿菌加州型
貓黴漿菌蘇黎世型</source>
        <translation>Ca. M. haemominutum
Ca. M. turicensis</translation>
    </message>
    <message>
        <source>貓黴漿菌加州型</source>
        <translation>Ca. M. haemominutum</translation>
    </message>
    <message>
        <source>貓黴漿菌蘇黎世型</source>
        <translation>Ca. M. turicensis</translation>
    </message>
    <message>
        <source>貓黴漿菌俄亥俄州型
貓抓熱</source>
        <translation>Mycoplasma haemofelis
Bartonella</translation>
    </message>
    <message>
        <source>貓黴漿菌俄亥俄州型</source>
        <translation>Mycoplasma haemofelis</translation>
    </message>
    <message>
        <source>貓血液黴漿菌不分型</source>
        <translation>Feline haemoplasma (untyped)</translation>
    </message>
    <message>
        <source>犬皰疹病毒1型</source>
        <translation>Canine herpesvirus 1</translation>
    </message>
    <message>
        <source>蛇巢状病毒</source>
        <translation>Snake nidovirus</translation>
    </message>
    <message>
        <source>兔梅毒</source>
        <translation>Rabbit syphilis</translation>
    </message>
    <message>
        <source>白蛋白</source>
        <translation>Albumin</translation>
    </message>
    <message>
        <source>鹼性磷酸酶</source>
        <translation>Alkaline phosphatase</translation>
    </message>
    <message>
        <source>谷丙轉氨酶</source>
        <translation>ALT</translation>
    </message>
    <message>
        <source>澱粉酶</source>
        <translation>Amylase</translation>
    </message>
    <message>
        <source>谷草转氨酶</source>
        <translation>AST</translation>
    </message>
</context>
<context>
    <name>CommunicationSetWidget</name>
    <message>
        <source>IP地址</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>子網路遮罩</source>
        <translation>Netmask</translation>
    </message>
    <message>
        <source>預設閘道</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>wifi連接</source>
        <translation>Wi-Fi connection</translation>
    </message>
    <message>
        <source>掃描wifi</source>
        <translation>Scan Wi-Fi</translation>
    </message>
    <message>
        <source>wifi名稱</source>
        <translation>Wi-Fi name</translation>
    </message>
    <message>
        <source>wifi密碼</source>
        <translation>Wi-Fi password</translation>
    </message>
    <message>
        <source>連接wifi</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>獲取本機wifi IP</source>
        <translation>Get Wi-Fi IP</translation>
    </message>
    <message>
        <source>網路</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>%1
%2
%3</source>
        <translation>%1
%2
%3</translation>
    </message>
    <message>
        <source>WiFi名: </source>
        <translation>Wi-Fi name: </translation>
    </message>
    <message>
        <source>WiFi閘道: </source>
        <translation>Wi-Fi gateway: </translation>
    </message>
    <message>
        <source>WiFi IP: </source>
        <translation>Wi-Fi IP: </translation>
    </message>
    <message>
        <source>獲取網卡信息失敗！</source>
        <translation>Could not read the network adapter!</translation>
    </message>
    <message>
        <source>通信設置已修改，是否保存？</source>
        <translation>Communication settings changed. Save?</translation>
    </message>
    <message>
        <source>保存失敗！</source>
        <translation>Save failed!</translation>
    </message>
</context>
<context>
    <name>CoolingTempCheck</name>
    <message>
        <source>第一轮升温</source>
        <translation>Round 1 heating</translation>
    </message>
    <message>
        <source>第一轮降温</source>
        <translation>Round 1 cooling</translation>
    </message>
    <message>
        <source>第二轮升温</source>
        <translation>Round 2 heating</translation>
    </message>
    <message>
        <source>第二轮降温</source>
        <translation>Round 2 cooling</translation>
    </message>
    <message>
        <source>第三轮升温</source>
        <translation>Round 3 heating</translation>
    </message>
    <message>
        <source>第三轮降温</source>
        <translation>Round 3 cooling</translation>
    </message>
    <message>
        <source>平均速率</source>
        <translation>Mean rate</translation>
    </message>
    <message>
        <source>平均速率标准</source>
        <translation>Mean rate limit</translation>
    </message>
    <message>
        <source>最大速率</source>
        <translation>Max rate</translation>
    </message>
    <message>
        <source>制冷片</source>
        <translation>Peltier</translation>
    </message>
    <message>
        <source>热盖</source>
        <translation>Lid</translation>
    </message>
    <message>
        <source>散热片</source>
        <translation>Heat sink</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>当前次数   : </source>
        <translation>Current run: </translation>
    </message>
    <message>
        <source>制冷片温度 : </source>
        <translation>Peltier temp.: </translation>
    </message>
    <message>
        <source>实验次数 :  </source>
        <translation>Runs:  </translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>制冷片、热盖、散热片温度曲线</source>
        <translation>Peltier, lid and heat sink temperatures</translation>
    </message>
    <message>
        <source>制冷片检测</source>
        <translation>Peltier check</translation>
    </message>
    <message>
        <source>制冷片傳感器異常！</source>
        <translation>Peltier sensor fault!</translation>
    </message>
    <message>
        <source>熱蓋傳感器異常！</source>
        <translation>Lid sensor fault!</translation>
    </message>
    <message>
        <source>所有轮次制冷片性能检测已完成！</source>
        <translation>Peltier check finished for every round!</translation>
    </message>
</context>
<context>
    <name>DaSetWidget</name>
    <message>
        <source>通道1</source>
        <translation>Channel 1</translation>
    </message>
    <message>
        <source>通道2</source>
        <translation>Channel 2</translation>
    </message>
    <message>
        <source>通道3</source>
        <translation>Channel 3</translation>
    </message>
    <message>
        <source>DA设置</source>
        <translation>DA settings</translation>
    </message>
    <message>
        <source>更新PD失败!</source>
        <translation>PD update failed!</translation>
    </message>
    <message>
        <source>测试PD失败!</source>
        <translation>PD test failed!</translation>
    </message>
    <message>
        <source>测试超时!</source>
        <translation>Test timed out!</translation>
    </message>
    <message>
        <source>测试中...</source>
        <translation>Testing...</translation>
    </message>
    <message>
        <source>更新PD中...</source>
        <translation>Updating PD...</translation>
    </message>
    <message>
        <source>测试成功!</source>
        <translation>Test passed!</translation>
    </message>
    <message>
        <source>更新PD成功!</source>
        <translation>PD updated!</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>PD通道ADC</source>
        <translation>PD channel ADC</translation>
    </message>
    <message>
        <source>PD通道</source>
        <translation>PD channel</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>ADC</source>
        <translation>ADC</translation>
    </message>
</context>
<context>
    <name>DataManageWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>伺服器上傳下載</source>
        <translation>Server upload/download</translation>
    </message>
    <message>
        <source>      上傳數據</source>
        <translation>      Upload</translation>
    </message>
    <message>
        <source>      下載數據</source>
        <translation>      Download</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>選擇日期</source>
        <translation>Select date</translation>
    </message>
    <message>
        <source>USB隨身碟匯入匯出</source>
        <translation>USB drive import/export</translation>
    </message>
    <message>
        <source>      匯入數據</source>
        <translation>      Import data</translation>
    </message>
    <message>
        <source>      匯出數據</source>
        <translation>      Export data</translation>
    </message>
    <message>
        <source>      匯出日誌</source>
        <translation>      Export log</translation>
    </message>
    <message>
        <source>      其他</source>
        <translation>      Other</translation>
    </message>
    <message>
        <source>數據</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>未檢測到USB！</source>
        <translation>No USB drive found!</translation>
    </message>
    <message>
        <source>未檢測到AppDatabase.db!</source>
        <translation>AppDatabase.db not found!</translation>
    </message>
    <message>
        <source>是否導入AppDatabase.db</source>
        <translation>Import AppDatabase.db?</translation>
    </message>
    <message>
        <source>正在導入數據中...</source>
        <translation>Importing data...</translation>
    </message>
    <message>
        <source>AppDatabase.db導入失敗!</source>
        <translation>AppDatabase.db import failed!</translation>
    </message>
    <message>
        <source>AppDatabase.db導入成功!</source>
        <translation>AppDatabase.db imported!</translation>
    </message>
    <message>
        <source>未檢測到導出文件夾！</source>
        <translation>Export folder not found!</translation>
    </message>
    <message>
        <source>是否進行數據導出？</source>
        <translation>Export data?</translation>
    </message>
    <message>
        <source>正在導出數據中...</source>
        <translation>Exporting data...</translation>
    </message>
    <message>
        <source>數據導出成功!</source>
        <translation>Data exported!</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>Data export failed!</translation>
    </message>
    <message>
        <source>是否導出日誌文件？</source>
        <translation>Export the log files?</translation>
    </message>
    <message>
        <source>正在導出日誌文件...</source>
        <translation>Exporting log files...</translation>
    </message>
    <message>
        <source>日誌文件導出成功！</source>
        <translation>Log exported!</translation>
    </message>
    <message>
        <source>日誌文件導出失敗！</source>
        <translation>Log export failed!</translation>
    </message>
    <message>
        <source>是否進行數據導入？</source>
        <translation>Import data?</translation>
    </message>
    <message>
        <source>數據腳本驗證失敗，未執行！</source>
        <translation>Data script failed verification and was not run!</translation>
    </message>
    <message>
        <source>數據導入失敗！</source>
        <translation>Data import failed!</translation>
    </message>
    <message>
        <source>數據導入成功！</source>
        <translation>Data imported!</translation>
    </message>
    <message>
        <source>時間編輯</source>
        <translation>Edit time</translation>
    </message>
    <message>
        <source>是否上傳一個月數據？</source>
        <translation>Upload one month of data?</translation>
    </message>
    <message>
        <source>上傳數據%p%...</source>
        <translation>Uploading data %p%...</translation>
    </message>
    <message>
        <source>是否下載數據？</source>
        <translation>Download data?</translation>
    </message>
    <message>
        <source>下載數據%p%...</source>
        <translation>Downloading data %p%...</translation>
    </message>
    <message>
        <source>上傳成功</source>
        <translation>Upload complete</translation>
    </message>
    <message>
        <source>下載成功</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>下載數據完成%p%</source>
        <translation>Download complete %p%</translation>
    </message>
</context>
<context>
    <name>DateSetWidget</name>
    <message>
        <source>東11區 澳大利亞東部標準夏時制</source>
        <translation>UTC+11 Australian Eastern Daylight Time</translation>
    </message>
    <message>
        <source>東10區 澳大利亞東部標準時間</source>
        <translation>UTC+10 Australian Eastern Standard Time</translation>
    </message>
    <message>
        <source>東9區 日本標準時間</source>
        <translation>UTC+9 Japan Standard Time</translation>
    </message>
    <message>
        <source>東8區 中國北京時間</source>
        <translation>UTC+8 China (Beijing) Time</translation>
    </message>
    <message>
        <source>東7區 澳大利亞聖誕島時間</source>
        <translation>UTC+7 Christmas Island Time</translation>
    </message>
    <message>
        <source>東6區 哈薩克斯坦阿拉木圖時間</source>
        <translation>UTC+6 Almaty Time (Kazakhstan)</translation>
    </message>
    <message>
        <source>東5區 馬爾代夫時間</source>
        <translation>UTC+5 Maldives Time</translation>
    </message>
    <message>
        <source>東4區 毛里求斯時間</source>
        <translation>UTC+4 Mauritius Time</translation>
    </message>
    <message>
        <source>東3區 希臘地中海時間</source>
        <translation>UTC+3 Greece Mediterranean Time</translation>
    </message>
    <message>
        <source>東2區 以色列標準時間</source>
        <translation>UTC+2 Israel Standard Time</translation>
    </message>
    <message>
        <source>東1區 挪威標準時間</source>
        <translation>UTC+1 Norway Standard Time</translation>
    </message>
    <message>
        <source>中時區 格林尼治標準時間</source>
        <translation>UTC Greenwich Mean Time</translation>
    </message>
    <message>
        <source>西1區 西非時間</source>
        <translation>UTC-1 West Africa Time</translation>
    </message>
    <message>
        <source>西2區 巴西利亞夏令時</source>
        <translation>UTC-2 Brasília Summer Time</translation>
    </message>
    <message>
        <source>西3區 巴西利亞時間</source>
        <translation>UTC-3 Brasília Time</translation>
    </message>
    <message>
        <source>西4區 大西洋標準時間</source>
        <translation>UTC-4 Atlantic Standard Time</translation>
    </message>
    <message>
        <source>西5區 東部標準時間</source>
        <translation>UTC-5 Eastern Standard Time</translation>
    </message>
    <message>
        <source>西6區 中部標準時間</source>
        <translation>UTC-6 Central Standard Time</translation>
    </message>
    <message>
        <source>西7區 太平洋夏時制</source>
        <translation>UTC-7 Pacific Daylight Time</translation>
    </message>
    <message>
        <source>西8區 太平洋標準時間</source>
        <translation>UTC-8 Pacific Standard Time</translation>
    </message>
    <message>
        <source>西9區 阿拉斯加標準時間</source>
        <translation>UTC-9 Alaska Standard Time</translation>
    </message>
    <message>
        <source>西10區 夏威夷標準時間</source>
        <translation>UTC-10 Hawaii Standard Time</translation>
    </message>
    <message>
        <source>西11區 阿拉斯加諾姆時間</source>
        <translation>UTC-11 Nome Time (Alaska)</translation>
    </message>
    <message>
        <source>東西12區 新西蘭標準時間</source>
        <translation>UTC±12 New Zealand Standard Time</translation>
    </message>
    <message>
        <source>日期時間設置</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>日期:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>時間:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>選擇</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>自動獲取時間</source>
        <translation>Set time automatically</translation>
    </message>
    <message>
        <source>較時</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>時區選擇:</source>
        <translation>Time zone:</translation>
    </message>
    <message>
        <source>較時服務器選擇:</source>
        <translation>Time server:</translation>
    </message>
    <message>
        <source>日期格式</source>
        <translation>Date format</translation>
    </message>
    <message>
        <source>日期格式:</source>
        <translation>Date format:</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>校時服務器保存成功！</source>
        <translation>Time server saved!</translation>
    </message>
    <message>
        <source>系統時區已修改，是否保存？</source>
        <translation>Time zone changed. Save?</translation>
    </message>
    <message>
        <source>日期格式已修改，是否保存？</source>
        <translation>Date format changed. Save?</translation>
    </message>
    <message>
        <source>系統時間已修改，是否保存？</source>
        <translation>System time changed. Save?</translation>
    </message>
</context>
<context>
    <name>DateTimeCommon</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DatetimeEditDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>時間編輯</source>
        <translation>Edit time</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DeviceInfoWidget</name>
    <message>
        <source>儀器序號：</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>儀器名稱：</source>
        <translation>Instrument name:</translation>
    </message>
    <message>
        <source>完整版本：</source>
        <translation>Full version:</translation>
    </message>
    <message>
        <source>發布版本：</source>
        <translation>Release version:</translation>
    </message>
    <message>
        <source>溫度傳感器版本：</source>
        <translation>Temperature sensor version:</translation>
    </message>
    <message>
        <source>風扇版本：</source>
        <translation>Fan version:</translation>
    </message>
    <message>
        <source>熱蓋溫度傳感器版本：</source>
        <translation>Lid sensor version:</translation>
    </message>
    <message>
        <source>擴增程式：</source>
        <translation>Amplification program:</translation>
    </message>
    <message>
        <source>      程式更新</source>
        <translation>      Update software</translation>
    </message>
    <message>
        <source>檢查壓縮文件完成</source>
        <translation>Package check complete</translation>
    </message>
    <message>
        <source>檢查未通過，壓縮文件錯誤！</source>
        <translation>Check failed: package damaged!</translation>
    </message>
    <message>
        <source>程式是最新版本！</source>
        <translation>The software is up to date!</translation>
    </message>
    <message>
        <source>檢查壓縮文件</source>
        <translation>Checking the package</translation>
    </message>
    <message>
        <source>系統升級進度</source>
        <translation>System upgrade progress</translation>
    </message>
    <message>
        <source>系統升級完成</source>
        <translation>System upgrade complete</translation>
    </message>
    <message>
        <source>設備升級進度</source>
        <translation>Device upgrade progress</translation>
    </message>
    <message>
        <source>設備升級完成</source>
        <translation>Device upgrade complete</translation>
    </message>
    <message>
        <source>升级文件系统</source>
        <translation>Upgrade file system</translation>
    </message>
    <message>
        <source>APP升級進度</source>
        <translation>App upgrade progress</translation>
    </message>
    <message>
        <source>APP升級完成</source>
        <translation>App upgrade complete</translation>
    </message>
    <message>
        <source>升級完成，準備重啓</source>
        <translation>Upgrade complete, restarting</translation>
    </message>
    <message>
        <source>主MCU升級完成！校驗數據中...</source>
        <translation>Main MCU upgraded! Verifying data...</translation>
    </message>
    <message>
        <source>次MCU升級完成！校驗數據中...</source>
        <translation>Second MCU upgraded! Verifying data...</translation>
    </message>
    <message>
        <source>MCU升級完成！</source>
        <translation>MCU upgrade complete!</translation>
    </message>
    <message>
        <source>次MCU升級完成！</source>
        <translation>Second MCU upgrade complete!</translation>
    </message>
    <message>
        <source>通信錯誤！</source>
        <translation>Communication error!</translation>
    </message>
    <message>
        <source>升级MCU</source>
        <translation>Upgrade MCU</translation>
    </message>
    <message>
        <source>升级次MCU</source>
        <translation>Upgrade second MCU</translation>
    </message>
    <message>
        <source>MCU固件文件錯誤！</source>
        <translation>MCU firmware file error!</translation>
    </message>
    <message>
        <source>未检测到USB!</source>
        <translation>No USB drive found!</translation>
    </message>
    <message>
        <source>是否进行主MCU升级？</source>
        <translation>Upgrade the main MCU?</translation>
    </message>
    <message>
        <source>是否进行次MCU升级？</source>
        <translation>Upgrade the second MCU?</translation>
    </message>
    <message>
        <source>是否进行系统升级？</source>
        <translation>Upgrade the system?</translation>
    </message>
    <message>
        <source>是否进行APP升级？</source>
        <translation>Upgrade the app?</translation>
    </message>
    <message>
        <source>是否进行文件系统升级？</source>
        <translation>Upgrade the file system?</translation>
    </message>
    <message>
        <source>是否进行时序文件升级？</source>
        <translation>Upgrade the timing file?</translation>
    </message>
    <message>
        <source>是否进行设备树升级？</source>
        <translation>Upgrade the device tree?</translation>
    </message>
    <message>
        <source>拷贝文件到系统中去</source>
        <translation>Copying files into the system</translation>
    </message>
    <message>
        <source>解压缩文件VN_UPDATE.OTA</source>
        <translation>Unpacking VN_UPDATE.OTA</translation>
    </message>
    <message>
        <source>升级内核</source>
        <translation>Upgrade kernel</translation>
    </message>
    <message>
        <source>升级APP</source>
        <translation>Upgrade app</translation>
    </message>
    <message>
        <source>升级完成,准备重启</source>
        <translation>Upgrade complete, restarting</translation>
    </message>
    <message>
        <source>升级设备树</source>
        <translation>Upgrade device tree</translation>
    </message>
    <message>
        <source>升级时序文件</source>
        <translation>Upgrade timing file</translation>
    </message>
    <message>
        <source>正常程式</source>
        <translation>Normal program</translation>
    </message>
    <message>
        <source>老化程式</source>
        <translation>Burn-in program</translation>
    </message>
    <message>
        <source>45個循環</source>
        <translation>45 cycles</translation>
    </message>
    <message>
        <source>資訊</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>升級包下載成功</source>
        <translation>Upgrade package downloaded</translation>
    </message>
    <message>
        <source>升級包下載成功，是否進行升級？</source>
        <translation>Upgrade package downloaded. Upgrade now?</translation>
    </message>
    <message>
        <source>正在下載升級包%1%...</source>
        <translation>Downloading upgrade package %1%...</translation>
    </message>
    <message>
        <source>升級提示：
1.升級時請勿斷電;
2.使用USB升級，升級時請勿拔出;
3.升級完成後，儀器會自動重啓;
4.預計耗時3分鍾;</source>
        <translation>Upgrade notes:
1. Do not switch the power off while upgrading;
2. When upgrading from USB, do not remove the drive;
3. The instrument restarts by itself when done;
4. It takes about 3 minutes;</translation>
    </message>
    <message>
        <source>系統更新</source>
        <translation>System update</translation>
    </message>
    <message>
        <source>檢測到網絡升級包，是否進行升級？</source>
        <translation>Network upgrade package found. Upgrade now?</translation>
    </message>
    <message>
        <source>未檢測到USB！</source>
        <translation>No USB drive found!</translation>
    </message>
    <message>
        <source>未檢測到升級包！</source>
        <translation>No upgrade package found!</translation>
    </message>
    <message>
        <source>檢測到USB升級包，是否進行升級？</source>
        <translation>USB upgrade package found. Upgrade now?</translation>
    </message>
    <message>
        <source>複製壓縮文件</source>
        <translation>Copying the package</translation>
    </message>
    <message>
        <source>USB異常拔出</source>
        <translation>USB drive removed unexpectedly</translation>
    </message>
    <message>
        <source>複製壓縮文件完成</source>
        <translation>Package copied</translation>
    </message>
    <message>
        <source>正在下載升級包... 0%</source>
        <translation>Downloading upgrade package... 0%</translation>
    </message>
    <message>
        <source>儀器儲存空間不足，無法升級！</source>
        <translation>Not enough space on the instrument for the upgrade!</translation>
    </message>
</context>
<context>
    <name>FamHexCrossSet</name>
    <message>
        <source>FAM1</source>
        <translation>FAM1</translation>
    </message>
    <message>
        <source>FAM2</source>
        <translation>FAM2</translation>
    </message>
    <message>
        <source>FAM3</source>
        <translation>FAM3</translation>
    </message>
    <message>
        <source>FAM4</source>
        <translation>FAM4</translation>
    </message>
    <message>
        <source>FAM5</source>
        <translation>FAM5</translation>
    </message>
    <message>
        <source>FAM6</source>
        <translation>FAM6</translation>
    </message>
    <message>
        <source>FAM7</source>
        <translation>FAM7</translation>
    </message>
    <message>
        <source>FAM8</source>
        <translation>FAM8</translation>
    </message>
    <message>
        <source>HEX1</source>
        <translation>HEX1</translation>
    </message>
    <message>
        <source>HEX2</source>
        <translation>HEX2</translation>
    </message>
    <message>
        <source>HEX3</source>
        <translation>HEX3</translation>
    </message>
    <message>
        <source>HEX4</source>
        <translation>HEX4</translation>
    </message>
    <message>
        <source>HEX5</source>
        <translation>HEX5</translation>
    </message>
    <message>
        <source>HEX6</source>
        <translation>HEX6</translation>
    </message>
    <message>
        <source>HEX7</source>
        <translation>HEX7</translation>
    </message>
    <message>
        <source>HEX8</source>
        <translation>HEX8</translation>
    </message>
    <message>
        <source>扩增模式</source>
        <translation>Amplification mode</translation>
    </message>
    <message>
        <source>调试模式</source>
        <translation>Debug mode</translation>
    </message>
    <message>
        <source>串扰</source>
        <translation>Crosstalk</translation>
    </message>
    <message>
        <source>计算中...</source>
        <translation>Calculating...</translation>
    </message>
    <message>
        <source>计算失败，扩增系数未改变！</source>
        <translation>Calculation failed; coefficients unchanged!</translation>
    </message>
    <message>
        <source>部分扩增系数超出范围，未保存！</source>
        <translation>Some coefficients out of range; not saved!</translation>
    </message>
    <message>
        <source>是否初始化所有系数？</source>
        <translation>Reset all coefficients?</translation>
    </message>
    <message>
        <source>录入系统中...</source>
        <translation>Saving to the system...</translation>
    </message>
    <message>
        <source>串扰系数设置</source>
        <translation>Crosstalk coefficients</translation>
    </message>
    <message>
        <source>FAM通道</source>
        <translation>FAM channel</translation>
    </message>
    <message>
        <source>HEX通道</source>
        <translation>HEX channel</translation>
    </message>
    <message>
        <source>扩增系数设置</source>
        <translation>Amplification coefficients</translation>
    </message>
    <message>
        <source>模式选择</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>样本数据</source>
        <translation>Sample data</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Compute</translation>
    </message>
    <message>
        <source>录入系统</source>
        <translation>Save to system</translation>
    </message>
    <message>
        <source>一键归1</source>
        <translation>Reset to 1</translation>
    </message>
</context>
<context>
    <name>HelpAndFAQ</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>常見問題

Tarvo如何與電腦連結?
    A：1. 在「通訊設定」畫面掃描Wi-Fi，從下拉清單選擇網路，輸入密碼後連線；連線成功後，頂部欄右側會顯示Wi-Fi圖示。
    2. 在同一畫面查看儀器的Wi-Fi IP位址。
    3. 在電腦程式中選擇連線，輸入該IP位址後連線；底部指示燈變為藍綠色即表示連線成功。

檢體樣本如何處理?
    A：血液、腹水、胸水等液體樣本：取200 μL加入保存液稀釋，再取200 μL稀釋液加入LB管裂解。
    尿液樣本：取200 μL直接加入LB管。
    拭子樣本：將拭子頭折斷放入保存液中，搖晃使病原體溶出。

採集的樣品如果暫時不做，該怎麼保存？能存放多久？常溫放置後影響多大？
    A：樣品採集後請盡快檢測。

萃取完成之核酸，可以放置多久？
    A：請盡快進行PCR擴增。如無法立即進行，請於萃取完成後1小時內，將核酸移至乾淨無菌的微量離心管，或保留在萃取盒中，
    以隨附的封膜貼紙密封後置於4 °C保存；需加做的項目請於當天完成。

萃取儀在進行核酸萃取結束後，不小心再次點擊運行，怎麼辦？
    A：可在重新運行後3分鐘內長按RUN鍵強制停止，或讓萃取儀完成第二次運行；兩種做法均不影響結果。

擴增試劑管，能在蓋子上做標記嗎？
    A：不能，請只在試劑管的側壁做標記。

PCR擴增時，凍乾粉擴增試劑管忘記蓋了，有什麼影響？
    A：擴增時試劑管必須蓋緊；未蓋的試劑管會蒸發，檢測結果無效。
    發生後有核酸污染的風險，下次檢測前請先清潔並消毒檢測環境，尤其是PCR儀。

Tarvo是否可連接多台設備？
    A：電腦程式一次只能連接一台PCR儀；如有多台儀器，請使用多台電腦，或以USB隨身碟傳輸資料。

實驗步驟:
    A：1. 按OPEN鍵打開上蓋，將樣本放入孔位。
    2. 在主畫面點擊孔位的位置按鈕開啟樣本編輯，選擇物種（貓、狗或特寵），再選擇檢測項目。
    3. 重複上一步，最多可設定8個樣本。
    4. 按運行鍵開始檢測。</source>
        <translation>FAQ

How is Tarvo connected to a computer?
    A: 1. On the &quot;Communication settings&quot; screen, scan for Wi-Fi, choose the network from the drop-down list, enter its
    password and connect; once connected, the Wi-Fi icon shows at the right of the top bar.
    2. Read the instrument&apos;s Wi-Fi IP address on the same screen.
    3. In the computer program choose to connect, enter that IP address and connect; the indicator at the bottom
    turning blue-green means the connection is made.

How are samples handled?
    A: Blood, ascites, pleural effusion and other liquid samples: dilute 200 μL in the preservation buffer, then put
    200 μL of the dilution into the LB tube for lysis.
    Urine samples: put 200 μL straight into the LB tube.
    Swab samples: snap the swab head off into the preservation buffer and shake it to release the pathogen.

If collected samples are not tested at once, how should they be kept? How long can they be kept? How much does standing at room temperature affect them?
    A: Test the samples as soon as possible after collection.

How long can extracted nucleic acid be kept?
    A: Run the PCR amplification as soon as possible. If that cannot be done at once, within 1 hour of the extraction
    move the nucleic acid into a clean, sterile micro-centrifuge tube or leave it in the extraction cartridge,
    seal it with the enclosed sealing sticker and store it at 4 °C; do any additional tests the same day.

What should I do if the extractor is accidentally started again after the nucleic acid extraction has finished?
    A: Within 3 minutes of the restart, hold the RUN button to force a stop, or let the extractor finish the second
    run; neither way affects the results.

Can the cap of an amplification reagent tube be marked?
    A: No. Mark only the side wall of the tube.

What happens if the lyophilised amplification reagent tube is left uncapped during PCR amplification?
    A: The tubes must be capped tightly during amplification; an uncapped tube evaporates and the result is invalid.
    Afterwards there is a risk of nucleic-acid contamination: before the next test clean and disinfect the test
    environment, above all the PCR instrument.

Can Tarvo connect to several instruments?
    A: The computer program connects to one PCR instrument at a time; with several instruments, use several computers
    or transfer the data by USB drive.

Test procedure:
    A: 1. Press the OPEN button to open the lid and put the samples into the wells.
    2. On the main screen tap the position button of a well to open the sample editor, choose the species (cat, dog
    or exotic), then the test.
    3. Repeat the step above for up to 8 samples.
    4. Press the run button to start the test.</translation>
    </message>
    <message>
        <source>Preguntas frecuentes sobre Tarvo Real-time PCR

Cómo conectar con la PC:
    R: 1. En la pantalla de configuración de comunicación, busque redes Wi-Fi, elija su red en la lista desplegable, introduzca
    la contraseña y conecte; el icono de Wi-Fi aparece entonces a la derecha de la barra superior.
    2. Lea en la misma pantalla la dirección IP Wi-Fi del instrumento.
    3. En el programa de la PC elija conectar, introduzca esa dirección IP y conecte; el indicador inferior se vuelve verde azulado.

Requisitos de muestreo:
    R: Sangre, derrame abdominal o pleural y otras muestras líquidas: diluya 200 μL en el tampón de conservación y luego
    ponga 200 μL de la dilución en el tubo LB para la lisis.
    Para muestra de hisopo:
    rompa la cabeza del hisopo dentro del tampón de conservación y agítelo para disolver el patógeno.

Si las muestras recolectadas no se procesan inmediatamente, ¿cómo deben almacenarse? ¿Cuánto tiempo pueden almacenarse?
    R: Analice las muestras lo antes posible. Si no puede evitar almacenarlas, manténgalas refrigeradas y analícelas
    dentro de los tres días.

¿Cuánto tiempo se puede almacenar el ácido nucleico extraído?
    R: Realice la PCR lo antes posible. Si no es posible, dentro de 1 hora después de la extracción guárdelo a 4 °C o a −20 °C,
    sellado con la etiqueta de sellado incluida.

¿Qué debo hacer si el instrumento de extracción se reinicia accidentalmente después de completarse la extracción de ácido nucleico?
    R: Dentro de los 3 minutos posteriores al reinicio, mantenga pulsado el botón RUN para forzar la parada, o deje que el
    extractor termine la segunda ejecución; los resultados no se ven afectados.

¿Se puede marcar la tapa de los tubos de reactivo de amplificación?
    R: No. Marque solo la pared lateral del tubo.

¿Si el tubo de amplificación de polvo liofilizado no está tapado durante la amplificación por PCR, afectará la prueba?
    R: Sí. El tubo debe estar cerrado; un tubo abierto se evapora y el resultado no es válido.
    Por el riesgo de contaminación con ácido nucleico, limpie y desinfecte el entorno de prueba, sobre todo el instrumento
    de PCR, antes de la siguiente prueba.

¿Puede la PC conectarse a múltiples instrumentos Tarvo?
    R: El programa de la PC se conecta a un solo instrumento de PCR a la vez. Con varios instrumentos, use varias
    computadoras o transfiera los datos por USB.

Procedimiento de Prueba:
    R: 1. Pulse el botón OPEN para abrir la tapa y coloque las muestras en los pocillos.
    2. En la pantalla principal toque el botón de posición de un pocillo para abrir el editor de muestras; elija la especie
    (gato, perro o exótico) y luego el elemento de prueba.
    3. Repita el paso anterior para hasta 8 muestras.
    4. Inicie la prueba con el botón de ejecución.</source>
        <translation>Tarvo Real-time PCR FAQs

How to connect with PC?
    A: 1. On the communication settings screen, scan for Wi-Fi, pick your network from the drop-down list, enter its password
    and connect; the Wi-Fi icon then shows at the right of the top bar.
    2. Read the instrument&apos;s Wi-Fi IP address on the same screen.
    3. In the PC program choose to connect, enter that IP address and connect; the indicator at the bottom turns blue-green.

Sampling requirements?
    A: Blood, abdominal or pleural effusion and other liquid samples: dilute 200 μL in the preservation buffer, then put
    200 μL of the dilution into the LB tube for lysis.
    Swabs: snap the swab head off into the preservation buffer and shake it to dissolve the pathogen.

If the collected samples are not processed immediately, how should they be stored? How long can they be stored?
    A: Test the samples as soon as possible. If storage cannot be avoided, keep them refrigerated and test them within
    three days.

How long can the extracted nucleic acid be stored?
    A: Run the PCR as soon as possible. Otherwise, within 1 hour of the extraction store it at 4 °C or −20 °C, sealed with
    the enclosed sealing sticker.

What should I do if the extraction instrument accidentally restart again after the nucleic acid extraction is completed?
    A: Within 3 minutes of the restart, hold the RUN button to force a stop, or let the extractor finish the second run;
    the results are not affected.

Can the cap of amplification reagent tubes be marked?
    A: No. Mark only the side wall of the tube.

If the lyophilized powder amplification tube is not capped during PCR amplification, will it affect the testing?
    A: Yes. The tube must be closed: an open tube evaporates and the result is invalid.
    Because of the risk of nucleic-acid contamination, clean and disinfect the test environment, above all the PCR
    instrument, before the next test.

Can PC connect to multiple Tarvoinstruments?
    A: The PC program connects to one PCR instrument at a time. With several instruments, use several computers or
    transfer the data by USB.

Test Procedure:
    A: 1. Press the OPEN button to open the lid and put the samples into the wells.
    2. On the main screen tap the position button of a well to open the sample editor; choose the species (cat, dog or
    exotic), then the test item.
    3. Repeat the step above for up to 8 samples.
    4. Start the test with the run button.</translation>
    </message>
    <message>
        <source>Tarvo Real-time PCR FAQs

How to connect with PC?
    A: 1. On the communication settings screen, scan for Wi-Fi, pick your network from the drop-down list, enter its password
    and connect; the Wi-Fi icon then shows at the right of the top bar.
    2. Read the instrument&apos;s Wi-Fi IP address on the same screen.
    3. In the PC program choose to connect, enter that IP address and connect; the indicator at the bottom turns blue-green.

Sampling requirements?
    A: Blood, abdominal or pleural effusion and other liquid samples: dilute 200 μL in the preservation buffer, then put
    200 μL of the dilution into the LB tube for lysis.
    Swabs: snap the swab head off into the preservation buffer and shake it to dissolve the pathogen.

If the collected samples are not processed immediately, how should they be stored? How long can they be stored?
    A: Test the samples as soon as possible. If storage cannot be avoided, keep them refrigerated and test them within
    three days.

How long can the extracted nucleic acid be stored?
    A: Run the PCR as soon as possible. Otherwise, within 1 hour of the extraction store it at 4 °C or −20 °C, sealed with
    the enclosed sealing sticker.

What should I do if the extraction instrument accidentally restart again after the nucleic acid extraction is completed?
    A: Within 3 minutes of the restart, hold the RUN button to force a stop, or let the extractor finish the second run;
    the results are not affected.

Can the cap of amplification reagent tubes be marked?
    A: No. Mark only the side wall of the tube.

If the lyophilized powder amplification tube is not capped during PCR amplification, will it affect the testing?
    A: Yes. The tube must be closed: an open tube evaporates and the result is invalid.
    Because of the risk of nucleic-acid contamination, clean and disinfect the test environment, above all the PCR
    instrument, before the next test.

Can PC connect to multiple Tarvoinstruments?
    A: The PC program connects to one PCR instrument at a time. With several instruments, use several computers or
    transfer the data by USB.

Test Procedure:
    A: 1. Press the OPEN button to open the lid and put the samples into the wells.
    2. On the main screen tap the position button of a well to open the sample editor; choose the species (cat, dog or
    exotic), then the test item.
    3. Repeat the step above for up to 8 samples.
    4. Start the test with the run button.</source>
        <translation>Tarvo Real-time PCR FAQs

How to connect with PC?
    A: 1. On the communication settings screen, scan for Wi-Fi, pick your network from the drop-down list, enter its password
    and connect; the Wi-Fi icon then shows at the right of the top bar.
    2. Read the instrument&apos;s Wi-Fi IP address on the same screen.
    3. In the PC program choose to connect, enter that IP address and connect; the indicator at the bottom turns blue-green.

Sampling requirements?
    A: Blood, abdominal or pleural effusion and other liquid samples: dilute 200 μL in the preservation buffer, then put
    200 μL of the dilution into the LB tube for lysis.
    Swabs: snap the swab head off into the preservation buffer and shake it to dissolve the pathogen.

If the collected samples are not processed immediately, how should they be stored? How long can they be stored?
    A: Test the samples as soon as possible. If storage cannot be avoided, keep them refrigerated and test them within
    three days.

How long can the extracted nucleic acid be stored?
    A: Run the PCR as soon as possible. Otherwise, within 1 hour of the extraction store it at 4 °C or −20 °C, sealed with
    the enclosed sealing sticker.

What should I do if the extraction instrument accidentally restart again after the nucleic acid extraction is completed?
    A: Within 3 minutes of the restart, hold the RUN button to force a stop, or let the extractor finish the second run;
    the results are not affected.

Can the cap of amplification reagent tubes be marked?
    A: No. Mark only the side wall of the tube.

If the lyophilized powder amplification tube is not capped during PCR amplification, will it affect the testing?
    A: Yes. The tube must be closed: an open tube evaporates and the result is invalid.
    Because of the risk of nucleic-acid contamination, clean and disinfect the test environment, above all the PCR
    instrument, before the next test.

Can PC connect to multiple Tarvoinstruments?
    A: The PC program connects to one PCR instrument at a time. With several instruments, use several computers or
    transfer the data by USB.

Test Procedure:
    A: 1. Press the OPEN button to open the lid and put the samples into the wells.
    2. On the main screen tap the position button of a well to open the sample editor; choose the species (cat, dog or
    exotic), then the test item.
    3. Repeat the step above for up to 8 samples.
    4. Start the test with the run button.</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
</context>
<context>
    <name>HttpFun</name>
    <message>
        <source>伺服器異常</source>
        <translation>Server error</translation>
    </message>
    <message>
        <source>未知錯誤</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>代理錯誤</source>
        <translation>Proxy error</translation>
    </message>
    <message>
        <source>報文數據錯誤</source>
        <translation>Message data error</translation>
    </message>
    <message>
        <source>協議錯誤</source>
        <translation>Protocol error</translation>
    </message>
    <message>
        <source>伺服器無法識別請求命令</source>
        <translation>The server did not recognise the request</translation>
    </message>
    <message>
        <source>伺服器校驗數據長度失敗</source>
        <translation>Server data length check failed</translation>
    </message>
    <message>
        <source>清除服務器數據失敗</source>
        <translation>Clearing the server data failed</translation>
    </message>
    <message>
        <source>儀器解析json數據失敗</source>
        <translation>The instrument could not parse the JSON data</translation>
    </message>
    <message>
        <source>儀器接受到錯誤的返回結果</source>
        <translation>The instrument received an error response</translation>
    </message>
    <message>
        <source>儀器校驗數據長度失敗</source>
        <translation>Instrument data length check failed</translation>
    </message>
    <message>
        <source>儀器請求伺服器超時</source>
        <translation>Server request timed out</translation>
    </message>
    <message>
        <source>下載出錯，正在重試...</source>
        <translation>Download error, retrying...</translation>
    </message>
    <message>
        <source>校驗下載文件長度錯誤</source>
        <translation>Downloaded file length check failed</translation>
    </message>
    <message>
        <source>下載文件校驗md5錯誤</source>
        <translation>Downloaded file failed the MD5 check</translation>
    </message>
    <message>
        <source>不存在版本更新</source>
        <translation>No update available</translation>
    </message>
    <message>
        <source>伺服器沒有匹配到數據</source>
        <translation>No matching data on the server</translation>
    </message>
    <message>
        <source>數據庫沒有匹配到數據</source>
        <translation>No matching data in the database</translation>
    </message>
    <message>
        <source>軟件是最新版本！</source>
        <translation>The software is up to date!</translation>
    </message>
    <message>
        <source>網絡錯誤：</source>
        <translation>Network error:</translation>
    </message>
    <message>
        <source>下載失敗：儀器最多保存%1條數據，已儲存%2條。</source>
        <translation>Download failed: the instrument keeps at most %1 records (%2 saved).</translation>
    </message>
    <message>
        <source>下載失敗：數據無法儲存，已儲存%1條。</source>
        <translation>Download failed: the data could not be saved (%1 saved).</translation>
    </message>
    <message>
        <source>下載完成：%1條數據未儲存，已儲存%2條。</source>
        <translation>Download finished: %1 records not saved (%2 saved).</translation>
    </message>
</context>
<context>
    <name>ISNSetWidget</name>
    <message>
        <source>仪器序列号</source>
        <translation>Instrument serial number</translation>
    </message>
    <message>
        <source>    清空仪器数据</source>
        <translation>    Clear device</translation>
    </message>
    <message>
        <source>清空服务器数据</source>
        <translation>Clear server</translation>
    </message>
    <message>
        <source>温度传感器版本</source>
        <translation>Temperature sensor version</translation>
    </message>
    <message>
        <source>风扇版本</source>
        <translation>Fan version</translation>
    </message>
    <message>
        <source>检测项目</source>
        <translation>Tests</translation>
    </message>
    <message>
        <source>热盖传感器版本号</source>
        <translation>Lid sensor version</translation>
    </message>
    <message>
        <source>版本号</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>宠物</source>
        <translation>Pets</translation>
    </message>
    <message>
        <source>异宠</source>
        <translation>Exotics</translation>
    </message>
    <message>
        <source>大动物</source>
        <translation>Livestock</translation>
    </message>
    <message>
        <source>版本1</source>
        <translation>Version 1</translation>
    </message>
    <message>
        <source>版本2</source>
        <translation>Version 2</translation>
    </message>
    <message>
        <source>版本3</source>
        <translation>Version 3</translation>
    </message>
    <message>
        <source>仪器序列号已经更改，是否保存？</source>
        <translation>Serial number changed. Save?</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>清除服务器数据成功</source>
        <translation>Server data cleared</translation>
    </message>
    <message>
        <source>是否要删除数据库</source>
        <translation>Delete the database?</translation>
    </message>
    <message>
        <source>是否要删除服务器仪器数据</source>
        <translation>Delete the instrument data on the server?</translation>
    </message>
    <message>
        <source>檢測項目至少選擇一個</source>
        <translation>Select at least one test group</translation>
    </message>
</context>
<context>
    <name>InstrumentSetup</name>
    <message>
        <source>刪除數據庫失敗！</source>
        <translation>Deleting the database failed!</translation>
    </message>
</context>
<context>
    <name>LedSetWidget</name>
    <message>
        <source>PCR光源调控系统</source>
        <translation>PCR light source control</translation>
    </message>
    <message>
        <source>光源</source>
        <translation>Light source</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>数据个数不能小于31！</source>
        <translation>At least 31 values are needed!</translation>
    </message>
    <message>
        <source>停止测试</source>
        <translation>Stop test</translation>
    </message>
    <message>
        <source>数据个数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>扩增曲线系数</source>
        <translation>Curve coefficient</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>蓝全亮</source>
        <translation>All blue</translation>
    </message>
    <message>
        <source>绿全亮</source>
        <translation>All green</translation>
    </message>
    <message>
        <source>全灭</source>
        <translation>All off</translation>
    </message>
    <message>
        <source>孔位:</source>
        <translation>Well:</translation>
    </message>
    <message>
        <source>通道:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>电流强度:</source>
        <translation>Current:</translation>
    </message>
    <message>
        <source>儀器螢光讀取異常!!!</source>
        <translation>Fluorescence reading fault!!!</translation>
    </message>
</context>
<context>
    <name>LocalSetWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>风扇测试</source>
        <translation>Fan test</translation>
    </message>
    <message>
        <source>占空比</source>
        <translation>Duty cycle</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>散热器温度</source>
        <translation>Heat sink temperature</translation>
    </message>
    <message>
        <source>指示灯测试</source>
        <translation>Indicator light test</translation>
    </message>
    <message>
        <source>灯光颜色</source>
        <translation>Light colour</translation>
    </message>
    <message>
        <source>开灯</source>
        <translation>Light on</translation>
    </message>
    <message>
        <source>关灯</source>
        <translation>Light off</translation>
    </message>
    <message>
        <source>老化测试程序</source>
        <translation>Burn-in test program</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>导出数据到USB</source>
        <translation>Export data to USB</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>删除数据</source>
        <translation>Delete data</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>Data export failed!</translation>
    </message>
    <message>
        <source>确定删除数据?</source>
        <translation>Delete the data?</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>正常程式</source>
        <translation>Normal program</translation>
    </message>
    <message>
        <source>老化程式</source>
        <translation>Burn-in program</translation>
    </message>
    <message>
        <source>45個循環</source>
        <translation>45 cycles</translation>
    </message>
    <message>
        <source>刪除數據庫失敗！</source>
        <translation>Deleting the database failed!</translation>
    </message>
</context>
<context>
    <name>LogOpt</name>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>概要信息</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>详细信息</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>未检测到U盘!</source>
        <translation>No USB drive found!</translation>
    </message>
    <message>
        <source>保存数据失败!</source>
        <translation>Saving the data failed!</translation>
    </message>
    <message>
        <source>U盘剩余空间不足!</source>
        <translation>Not enough space on the USB drive!</translation>
    </message>
    <message>
        <source>导出成功!</source>
        <translation>Export complete!</translation>
    </message>
    <message>
        <source>导出失败!</source>
        <translation>Export failed!</translation>
    </message>
</context>
<context>
    <name>MainManu</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>
测量</source>
        <translation>
Measure</translation>
    </message>
    <message>
        <source>
数据</source>
        <translation>
Data</translation>
    </message>
    <message>
        <source>
设置</source>
        <translation>
Settings</translation>
    </message>
    <message>
        <source>质控</source>
        <translation>QC</translation>
    </message>
    <message>
        <source>主菜单</source>
        <translation>Main menu</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>主菜單</source>
        <translation>Main menu</translation>
    </message>
    <message>
        <source>background-image: url(:/measuring);</source>
        <translation>background-image: url(:/measuring);</translation>
    </message>
    <message>
        <source>background-image: url(:/DataIcon);</source>
        <translation>background-image: url(:/DataIcon);</translation>
    </message>
    <message>
        <source>background-image: url(:/infoCorner);</source>
        <translation>background-image: url(:/infoCorner);</translation>
    </message>
    <message>
        <source>background-image: url(:/dateCorner);</source>
        <translation>background-image: url(:/dateCorner);</translation>
    </message>
    <message>
        <source>background-image: url(:/printCorner);</source>
        <translation>background-image: url(:/printCorner);</translation>
    </message>
    <message>
        <source>background-image: url(:/networkCorner);</source>
        <translation>background-image: url(:/networkCorner);</translation>
    </message>
    <message>
        <source>background-image: url(:/dataCorner);</source>
        <translation>background-image: url(:/dataCorner);</translation>
    </message>
    <message>
        <source>background-image: url(:/maintainCorner);</source>
        <translation>background-image: url(:/maintainCorner);</translation>
    </message>
    <message>
        <source>background-image: url(:/HelpCorner);</source>
        <translation>background-image: url(:/HelpCorner);</translation>
    </message>
    <message>
        <source>background-image: url(:/settingCorner);</source>
        <translation>background-image: url(:/settingCorner);</translation>
    </message>
    <message>
        <source>數據庫密碼錯誤或者已損壞，源文件已備份！</source>
        <translation>Wrong database password or damaged database; the original file was backed up!</translation>
    </message>
    <message>
        <source>非法帧类型!</source>
        <translation>Invalid frame type!</translation>
    </message>
    <message>
        <source>非本单元指令!</source>
        <translation>Command not for this unit!</translation>
    </message>
    <message>
        <source>非法命令标识!</source>
        <translation>Invalid command identifier!</translation>
    </message>
    <message>
        <source>参数高位错误!</source>
        <translation>Parameter high byte error!</translation>
    </message>
    <message>
        <source>指令长度错误!</source>
        <translation>Command length error!</translation>
    </message>
    <message>
        <source>样本位错误!</source>
        <translation>Sample position error!</translation>
    </message>
    <message>
        <source>其它错误!</source>
        <translation>Other error!</translation>
    </message>
    <message>
        <source>伺服器存在軟件更新，請及時更新！</source>
        <translation>A software update is available on the server. Please update soon!</translation>
    </message>
    <message>
        <source>是否退出程序並關機？</source>
        <translation>Quit the program and shut down?</translation>
    </message>
    <message>
        <source>數據庫讀取失敗，原文件保留不動，儀器重啓時將再次讀取！</source>
        <translation>The database could not be read. The file was kept as it is; the instrument reads it again at its next start!</translation>
    </message>
</context>
<context>
    <name>MaintenanceWidget</name>
    <message>
        <source>光源测试</source>
        <translation>Light source test</translation>
    </message>
    <message>
        <source>仪器序列号</source>
        <translation>Instrument serial number</translation>
    </message>
    <message>
        <source>温控系统参数配置</source>
        <translation>Temperature control settings</translation>
    </message>
    <message>
        <source>风扇与指示灯</source>
        <translation>Fan and indicator lights</translation>
    </message>
    <message>
        <source>串扰系数校正</source>
        <translation>Crosstalk calibration</translation>
    </message>
    <message>
        <source>其它测试</source>
        <translation>Other tests</translation>
    </message>
    <message>
        <source>制冷片性能检查</source>
        <translation>Peltier check</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
</context>
<context>
    <name>MeasureWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>      開始檢測</source>
        <translation>      Start test</translation>
    </message>
    <message>
        <source>      歷史記錄</source>
        <translation>      History</translation>
    </message>
    <message>
        <source>℃</source>
        <translation>℃</translation>
    </message>
    <message>
        <source>熱蓋溫度15℃</source>
        <translation>Lid 15℃</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>查看結果</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>實驗</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>background-image: url(:/Channel_Unselection);</source>
        <translation>background-image: url(:/Channel_Unselection);</translation>
    </message>
    <message>
        <source>background-image: url(:/btnstop);</source>
        <translation>background-image: url(:/btnstop);</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>室溫過低！</source>
        <translation>Room temperature too low!</translation>
    </message>
    <message>
        <source>制冷片傳感器異常！</source>
        <translation>Peltier sensor fault!</translation>
    </message>
    <message>
        <source>制冷片超溫！</source>
        <translation>Peltier over temperature!</translation>
    </message>
    <message>
        <source>熱蓋傳感器異常！</source>
        <translation>Lid sensor fault!</translation>
    </message>
    <message>
        <source>熱蓋超溫！</source>
        <translation>Lid over temperature!</translation>
    </message>
    <message>
        <source>儀器製冷片升溫異常!!!</source>
        <translation>Peltier heating fault!!!</translation>
    </message>
    <message>
        <source>儀器製冷片降溫異常!!!</source>
        <translation>Peltier cooling fault!!!</translation>
    </message>
    <message>
        <source>儀器熱蓋升溫異常!!!</source>
        <translation>Lid heating fault!!!</translation>
    </message>
    <message>
        <source>儀器熱蓋降溫異常!!!</source>
        <translation>Lid cooling fault!!!</translation>
    </message>
    <message>
        <source>background-image: url(:/back_unChecked);</source>
        <translation>background-image: url(:/back_unChecked);</translation>
    </message>
    <message>
        <source>是否停止實驗？ 若停止，試劑將作廢！</source>
        <translation>Stop the run? If stopped, the reagents are wasted!</translation>
    </message>
    <message>
        <source>實驗完成！</source>
        <translation>Run complete!</translation>
    </message>
    <message>
        <source>部分結果儲存失敗！</source>
        <translation>Some results could not be saved!</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>陰性</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>陽性</source>
        <translation>Positive</translation>
    </message>
    <message>
        <source>儀器光源異常!!!</source>
        <translation>Light source fault!!!</translation>
    </message>
    <message>
        <source>儀器螢光讀取異常!!!</source>
        <translation>Fluorescence reading fault!!!</translation>
    </message>
    <message>
        <source>上一次實驗正在停止，請稍候...</source>
        <translation>The previous run is stopping, please wait...</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>NetAddrEditDlg</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存失敗！</source>
        <translation>Save failed!</translation>
    </message>
    <message>
        <source>保存成功！</source>
        <translation>Saved!</translation>
    </message>
</context>
<context>
    <name>NetAddressWidget</name>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
</context>
<context>
    <name>NetWorkProc</name>
    <message>
        <source>传送文件%1成功</source>
        <translation>File %1 sent</translation>
    </message>
</context>
<context>
    <name>OtherTest</name>
    <message>
        <source>屏幕三色测试</source>
        <translation>Screen colour test</translation>
    </message>
    <message>
        <source>屏幕按键测试</source>
        <translation>Screen touch test</translation>
    </message>
    <message>
        <source>其它测试</source>
        <translation>Other tests</translation>
    </message>
</context>
<context>
    <name>PasswordWidget</name>
    <message>
        <source>密碼輸入</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>維護</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>密碼不能爲空！</source>
        <translation>The password cannot be empty!</translation>
    </message>
    <message>
        <source>密碼錯誤！</source>
        <translation>Wrong password!</translation>
    </message>
</context>
<context>
    <name>PinYinChar</name>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>~</source>
        <translation>~</translation>
    </message>
    <message>
        <source>@</source>
        <translation>@</translation>
    </message>
    <message>
        <source>￥</source>
        <translation>￥</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>_</source>
        <translation>_</translation>
    </message>
    <message>
        <source>/</source>
        <translation>/</translation>
    </message>
    <message>
        <source>\</source>
        <translation>\</translation>
    </message>
    <message>
        <source>|</source>
        <translation>|</translation>
    </message>
    <message>
        <source>&quot;</source>
        <translation>&quot;</translation>
    </message>
    <message>
        <source>&apos;</source>
        <translation>&apos;</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>,</source>
        <translation>,</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>;</source>
        <translation>;</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>!</source>
        <translation>!</translation>
    </message>
    <message>
        <source>=</source>
        <translation>=</translation>
    </message>
    <message>
        <source>$</source>
        <translation>$</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>^</source>
        <translation>^</translation>
    </message>
    <message>
        <source>&amp;&amp;</source>
        <translation>&amp;&amp;</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>[</source>
        <translation>[</translation>
    </message>
    <message>
        <source>]</source>
        <translation>]</translation>
    </message>
    <message>
        <source>{</source>
        <translation>{</translation>
    </message>
    <message>
        <source>}</source>
        <translation>}</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>…</source>
        <translation>…</translation>
    </message>
    <message>
        <source>`</source>
        <translation>`</translation>
    </message>
    <message>
        <source>“</source>
        <translation>“</translation>
    </message>
    <message>
        <source>‘</source>
        <translation>‘</translation>
    </message>
    <message>
        <source>。</source>
        <translation>。</translation>
    </message>
    <message>
        <source>，</source>
        <translation>，</translation>
    </message>
    <message>
        <source>：</source>
        <translation>：</translation>
    </message>
    <message>
        <source>；</source>
        <translation>；</translation>
    </message>
    <message>
        <source>？</source>
        <translation>？</translation>
    </message>
    <message>
        <source>！</source>
        <translation>！</translation>
    </message>
    <message>
        <source>＞</source>
        <translation>＞</translation>
    </message>
    <message>
        <source>【</source>
        <translation>【</translation>
    </message>
    <message>
        <source>】</source>
        <translation>】</translation>
    </message>
    <message>
        <source>｛</source>
        <translation>｛</translation>
    </message>
    <message>
        <source>｝</source>
        <translation>｝</translation>
    </message>
    <message>
        <source>《</source>
        <translation>《</translation>
    </message>
    <message>
        <source>》</source>
        <translation>》</translation>
    </message>
    <message>
        <source>（</source>
        <translation>（</translation>
    </message>
    <message>
        <source>）</source>
        <translation>）</translation>
    </message>
    <message>
        <source>＜</source>
        <translation>＜</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>←</source>
        <translation>←</translation>
    </message>
    <message>
        <source>→</source>
        <translation>→</translation>
    </message>
    <message>
        <source>^_^</source>
        <translation>^_^</translation>
    </message>
    <message>
        <source>*_*</source>
        <translation>*_*</translation>
    </message>
    <message>
        <source>^▽^</source>
        <translation>^▽^</translation>
    </message>
    <message>
        <source>∩_∩</source>
        <translation>∩_∩</translation>
    </message>
    <message>
        <source>√</source>
        <translation>√</translation>
    </message>
    <message>
        <source>×</source>
        <translation>×</translation>
    </message>
    <message>
        <source>﹍</source>
        <translation>﹍</translation>
    </message>
    <message>
        <source>△</source>
        <translation>△</translation>
    </message>
    <message>
        <source>☆</source>
        <translation>☆</translation>
    </message>
    <message>
        <source>±</source>
        <translation>±</translation>
    </message>
    <message>
        <source>1 / 3</source>
        <translation>1 / 3</translation>
    </message>
    <message>
        <source>2 / 3</source>
        <translation>2 / 3</translation>
    </message>
    <message>
        <source>3 / 3</source>
        <translation>3 / 3</translation>
    </message>
</context>
<context>
    <name>PrintSettingWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>報告標題:</source>
        <translation>Report title:</translation>
    </message>
    <message>
        <source>列印設備:</source>
        <translation>Printer:</translation>
    </message>
    <message>
        <source>列印方式:</source>
        <translation>Print mode:</translation>
    </message>
    <message>
        <source>列印</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>列印設置已修改，是否保存？</source>
        <translation>Print settings changed. Save?</translation>
    </message>
</context>
<context>
    <name>PromptDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>檢驗報告單</source>
        <translation>Test report</translation>
    </message>
    <message>
        <source>系统配置只读文件损坏，请联系厂家！</source>
        <translation>The read-only system configuration file is damaged. Please contact the manufacturer!</translation>
    </message>
</context>
<context>
    <name>QSQLiteResult</name>
    <message>
        <source>Unable to fetch row</source>
        <translation>Unable to fetch row</translation>
    </message>
    <message>
        <source>No query</source>
        <translation>No query</translation>
    </message>
    <message>
        <source>Unable to execute statement</source>
        <translation>Unable to execute statement</translation>
    </message>
    <message>
        <source>Unable to execute multiple statements at a time</source>
        <translation>Unable to execute multiple statements at a time</translation>
    </message>
    <message>
        <source>Unable to reset statement</source>
        <translation>Unable to reset statement</translation>
    </message>
    <message>
        <source>Parameter count mismatch</source>
        <translation>Parameter count mismatch</translation>
    </message>
    <message>
        <source>Unable to bind parameters</source>
        <translation>Unable to bind parameters</translation>
    </message>
</context>
<context>
    <name>ReportSetWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>PushButton</translation>
    </message>
    <message>
        <source>报告设置</source>
        <translation>Report settings</translation>
    </message>
</context>
<context>
    <name>ReviewWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>頁/總頁</source>
        <translation>Page/pages</translation>
    </message>
    <message>
        <source>0/0</source>
        <translation>0/0</translation>
    </message>
    <message>
        <source>      查詢</source>
        <translation>      Query</translation>
    </message>
    <message>
        <source>      導出數據</source>
        <translation>      Export data</translation>
    </message>
    <message>
        <source>     擴增曲線</source>
        <translation>     Curves</translation>
    </message>
    <message>
        <source>报告</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>上傳實驗數據</source>
        <translation>Upload run data</translation>
    </message>
    <message>
        <source>实验数/总数</source>
        <translation>Runs/total</translation>
    </message>
    <message>
        <source>記錄</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>樣本ID</source>
        <translation>Sample ID</translation>
    </message>
    <message>
        <source>檢測品項</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Ct值</source>
        <translation>Ct</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>日期/時間</source>
        <translation>Date/time</translation>
    </message>
    <message>
        <source>陽性</source>
        <translation>Positive</translation>
    </message>
    <message>
        <source>陰性</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>弱陽</source>
        <translation>Weak positive</translation>
    </message>
    <message>
        <source>強陽</source>
        <translation>Strong positive</translation>
    </message>
    <message>
        <source>臨界</source>
        <translation>Borderline</translation>
    </message>
    <message>
        <source>      取消查詢</source>
        <translation>      Cancel query</translation>
    </message>
    <message>
        <source>未檢測到USB!</source>
        <translation>No USB drive found!</translation>
    </message>
    <message>
        <source>是否進行數據導出？</source>
        <translation>Export data?</translation>
    </message>
    <message>
        <source>正在導出數據中...</source>
        <translation>Exporting data...</translation>
    </message>
    <message>
        <source>數據導出完成！</source>
        <translation>Data export complete!</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>Data export failed!</translation>
    </message>
    <message>
        <source>是否刪除?</source>
        <translation>Delete?</translation>
    </message>
    <message>
        <source>是否上傳最近三個實驗數據到雲端？</source>
        <translation>Upload the last three runs to the cloud?</translation>
    </message>
    <message>
        <source>上傳中</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>上傳成功</source>
        <translation>Upload complete</translation>
    </message>
    <message>
        <source>刪除失敗！</source>
        <translation>Deleting failed!</translation>
    </message>
</context>
<context>
    <name>SampleEditDlg</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>樣本ID:</source>
        <translation>Sample ID:</translation>
    </message>
    <message>
        <source>儲存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>清除資料</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>      貓</source>
        <translation>      Cat</translation>
    </message>
    <message>
        <source>      犬</source>
        <translation>      Dog</translation>
    </message>
    <message>
        <source>      大動物</source>
        <translation>      Livestock</translation>
    </message>
    <message>
        <source>      異寵</source>
        <translation>      Exotic</translation>
    </message>
    <message>
        <source>貓呼吸道五項</source>
        <translation>Feline respiratory panel (5)</translation>
    </message>
    <message>
        <source>貓冠狀病毒</source>
        <translation>Feline coronavirus</translation>
    </message>
    <message>
        <source>貓卡里西病毒</source>
        <translation>Feline calicivirus</translation>
    </message>
    <message>
        <source>貓卡里西病毒/貓皰疹病毒</source>
        <translation>Feline calicivirus/herpesvirus</translation>
    </message>
    <message>
        <source>貓呼吸道四項</source>
        <translation>Feline respiratory panel (4)</translation>
    </message>
    <message>
        <source>貓小病毒</source>
        <translation>Feline parvovirus</translation>
    </message>
    <message>
        <source>貓皰疹病毒</source>
        <translation>Feline herpesvirus</translation>
    </message>
    <message>
        <source>貓披衣菌/貓呼吸道黴漿菌</source>
        <translation>Feline Chlamydia/mycoplasma</translation>
    </message>
    <message>
        <source>貓消化道四項</source>
        <translation>Feline GI panel (4)</translation>
    </message>
    <message>
        <source>弓蟲</source>
        <translation>Toxoplasma</translation>
    </message>
    <message>
        <source>貓呼吸道黴漿菌</source>
        <translation>Feline respiratory mycoplasma</translation>
    </message>
    <message>
        <source>貓小病毒/貓冠狀病毒</source>
        <translation>Feline parvovirus/coronavirus</translation>
    </message>
    <message>
        <source>人寵共通六項</source>
        <translation>Zoonosis panel (6)</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲</source>
        <translation>Giardia</translation>
    </message>
    <message>
        <source>貓披衣菌</source>
        <translation>Feline Chlamydia</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲/毛滴蟲</source>
        <translation>Giardia/Trichomonas</translation>
    </message>
    <message>
        <source>貓口炎四項</source>
        <translation>Feline stomatitis panel (4)</translation>
    </message>
    <message>
        <source>幽門螺旋桿菌</source>
        <translation>Helicobacter pylori</translation>
    </message>
    <message>
        <source>貓毛滴蟲</source>
        <translation>Tritrichomonas foetus</translation>
    </message>
    <message>
        <source>博德氏菌</source>
        <translation>Bordetella</translation>
    </message>
    <message>
        <source>貓貧血四項</source>
        <translation>Feline anaemia panel (4)</translation>
    </message>
    <message>
        <source>貓免疫不全病毒</source>
        <translation>Feline immunodeficiency virus</translation>
    </message>
    <message>
        <source>貓白血病病毒</source>
        <translation>Feline leukaemia virus</translation>
    </message>
    <message>
        <source>貓抓熱/弓蟲</source>
        <translation>Bartonella/Toxoplasma</translation>
    </message>
    <message>
        <source>貓貧血六項</source>
        <translation>Feline anaemia panel (6)</translation>
    </message>
    <message>
        <source>萊姆病</source>
        <translation>Lyme disease</translation>
    </message>
    <message>
        <source>心絲蟲</source>
        <translation>Heartworm</translation>
    </message>
    <message>
        <source>鉤端螺旋體/弓蟲</source>
        <translation>Leptospira/Toxoplasma</translation>
    </message>
    <message>
        <source>貓免疫不全病毒
貓白血病病毒</source>
        <translation>Feline immunodeficiency v.
Feline leukaemia virus</translation>
    </message>
    <message>
        <source>隱孢子蟲</source>
        <translation>Cryptosporidium</translation>
    </message>
    <message>
        <source>貓抓熱</source>
        <translation>Bartonella</translation>
    </message>
    <message>
        <source>鉤端螺旋體</source>
        <translation>Leptospira</translation>
    </message>
    <message>
        <source>布氏桿菌</source>
        <translation>Brucella</translation>
    </message>
    <message>
        <source>貓血液黴漿菌(俄亥俄州型)</source>
        <translation>Mycoplasma haemofelis</translation>
    </message>
    <message>
        <source>貓黴漿菌(加州型)</source>
        <translation>Ca. M. haemominutum</translation>
    </message>
    <message>
        <source>貓血液黴漿菌(蘇黎世型)</source>
        <translation>Ca. M. turicensis</translation>
    </message>
    <message>
        <source>狂犬病毒</source>
        <translation>Rabies virus</translation>
    </message>
    <message>
        <source>貓血液黴漿菌</source>
        <translation>Feline haemoplasma</translation>
    </message>
    <message>
        <source>嗜肝DNA病毒</source>
        <translation>Hepadnavirus</translation>
    </message>
    <message>
        <source>肝簇蟲</source>
        <translation>Hepatozoon</translation>
    </message>
    <message>
        <source>貓抓熱/血液黴漿菌 </source>
        <translation>Bartonella/Haemoplasma </translation>
    </message>
    <message>
        <source>貓血液黴漿菌不分型</source>
        <translation>Feline haemoplasma (untyped)</translation>
    </message>
    <message>
        <source>沙門氏菌</source>
        <translation>Salmonella</translation>
    </message>
    <message>
        <source>貓艾滋/白血/傳腹</source>
        <translation>FIV/FeLV/FCoV</translation>
    </message>
    <message>
        <source>犬消化道四項</source>
        <translation>Canine GI panel (4)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒</source>
        <translation>Canine distemper virus</translation>
    </message>
    <message>
        <source>犬小病毒</source>
        <translation>Canine parvovirus</translation>
    </message>
    <message>
        <source>犬焦蟲/吉布森焦蟲</source>
        <translation>Babesia canis/Babesia gibsoni</translation>
    </message>
    <message>
        <source>犬血液寄生蟲四項</source>
        <translation>Canine blood parasites (4)</translation>
    </message>
    <message>
        <source>犬副流感病毒</source>
        <translation>Canine parainfluenza virus</translation>
    </message>
    <message>
        <source>犬冠狀病毒</source>
        <translation>Canine coronavirus</translation>
    </message>
    <message>
        <source>犬小病毒/犬冠狀病毒</source>
        <translation>Canine parvovirus/coronavirus</translation>
    </message>
    <message>
        <source>犬貧血六項</source>
        <translation>Canine anaemia panel (6)</translation>
    </message>
    <message>
        <source>焦蟲不分型</source>
        <translation>Babesia (untyped)</translation>
    </message>
    <message>
        <source>犬毛滴蟲</source>
        <translation>Canine Trichomonas</translation>
    </message>
    <message>
        <source>犬呼吸道四項</source>
        <translation>Canine respiratory panel (4)</translation>
    </message>
    <message>
        <source>艾利希體</source>
        <translation>Ehrlichia</translation>
    </message>
    <message>
        <source>犬腺病毒Ⅱ型</source>
        <translation>Canine adenovirus 2</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌</source>
        <translation>Canine resp. mycoplasma</translation>
    </message>
    <message>
        <source>壁蝨套組</source>
        <translation>Tick panel</translation>
    </message>
    <message>
        <source>犬腺病毒Ⅰ型</source>
        <translation>Canine adenovirus 1</translation>
    </message>
    <message>
        <source>吉布森焦蟲</source>
        <translation>Babesia gibsoni</translation>
    </message>
    <message>
        <source>犬焦蟲</source>
        <translation>Babesia canis</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體</source>
        <translation>Anaplasma phagocytophilum</translation>
    </message>
    <message>
        <source>片狀邊蟲</source>
        <translation>Anaplasma platys</translation>
    </message>
    <message>
        <source>利什曼原蟲</source>
        <translation>Leishmania</translation>
    </message>
    <message>
        <source>犬血巴東</source>
        <translation>Mycoplasma haemocanis</translation>
    </message>
    <message>
        <source>新孢子蟲</source>
        <translation>Neospora</translation>
    </message>
    <message>
        <source>發熱伴血小板減少綜合症</source>
        <translation>SFTS virus</translation>
    </message>
    <message>
        <source>犬流感病毒</source>
        <translation>Canine influenza virus</translation>
    </message>
    <message>
        <source>犬呼吸道冠狀病毒</source>
        <translation>Canine respiratory coronavirus</translation>
    </message>
    <message>
        <source>犬疱疹病毒1型</source>
        <translation>Canine herpesvirus 1</translation>
    </message>
    <message>
        <source>犬肺炎病毒</source>
        <translation>Canine pneumovirus</translation>
    </message>
    <message>
        <source>犬呼吸道病原六項</source>
        <translation>Canine respiratory panel (6)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒
犬副流感病毒</source>
        <translation>Canine distemper virus
Canine parainfluenza</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌
犬流感病毒</source>
        <translation>Canine resp. mycoplasma
Canine influenza virus</translation>
    </message>
    <message>
        <source>犬皰疹病毒1型</source>
        <translation>Canine herpesvirus 1</translation>
    </message>
    <message>
        <source>犬輪狀病毒</source>
        <translation>Canine rotavirus</translation>
    </message>
    <message>
        <source>犬披衣菌/犬呼吸道黴漿菌</source>
        <translation>Canine Chlamydia/mycoplasma</translation>
    </message>
    <message>
        <source>犬披衣菌</source>
        <translation>Canine Chlamydia</translation>
    </message>
    <message>
        <source>非洲豬瘟病毒</source>
        <translation>African swine fever virus</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gB基因)</source>
        <translation>Pseudorabies virus (gB gene)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gE基因)</source>
        <translation>Pseudorabies virus (gE gene)</translation>
    </message>
    <message>
        <source>豬圓環病毒2型</source>
        <translation>Porcine circovirus 2</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸綜合徵(通用型)</source>
        <translation>PRRS virus (universal)</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸綜合徵(變異株)</source>
        <translation>PRRS virus (variant)</translation>
    </message>
    <message>
        <source>豬瘟病毒(通用型)</source>
        <translation>CSF virus (universal)</translation>
    </message>
    <message>
        <source>口蹄疫病毒(通用型)</source>
        <translation>FMD virus (universal)</translation>
    </message>
    <message>
        <source>豬流行性腹瀉病毒(通用型)</source>
        <translation>PED virus (universal)</translation>
    </message>
    <message>
        <source>豬鏈球菌2型</source>
        <translation>Streptococcus suis type 2</translation>
    </message>
    <message>
        <source>豬傳染性胃腸炎病毒</source>
        <translation>Transmissible gastroenteritis</translation>
    </message>
    <message>
        <source>乙型腦炎病毒(通用型)</source>
        <translation>Japanese encephalitis (univ.)</translation>
    </message>
    <message>
        <source>豬小病毒</source>
        <translation>Porcine parvovirus</translation>
    </message>
    <message>
        <source>豬Delta冠狀病毒</source>
        <translation>Porcine deltacoronavirus</translation>
    </message>
    <message>
        <source>副豬嗜血桿菌</source>
        <translation>Glaesserella parasuis</translation>
    </message>
    <message>
        <source>小反芻獸疫病毒</source>
        <translation>Peste des petits ruminants</translation>
    </message>
    <message>
        <source>牛結節性皮膚病病毒</source>
        <translation>Lumpy skin disease virus</translation>
    </message>
    <message>
        <source>絲狀支原體絲狀亞種SC型</source>
        <translation>M. mycoides mycoides SC</translation>
    </message>
    <message>
        <source>鸚鵡博爾納病毒</source>
        <translation>Avian bornavirus</translation>
    </message>
    <message>
        <source>鸚鵡啄羽症病毒</source>
        <translation>Beak and feather disease</translation>
    </message>
    <message>
        <source>法蘭西斯掉羽症</source>
        <translation>French moult</translation>
    </message>
    <message>
        <source>鸚鵡熱披衣菌</source>
        <translation>Chlamydia psittaci</translation>
    </message>
    <message>
        <source>鸚鵡皰疹病毒</source>
        <translation>Psittacid herpesvirus</translation>
    </message>
    <message>
        <source>鴿副黏液病毒</source>
        <translation>Pigeon paramyxovirus</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅰ型</source>
        <translation>Pigeon adenovirus 1</translation>
    </message>
    <message>
        <source>鳥毛滴蟲</source>
        <translation>Trichomonas gallinae</translation>
    </message>
    <message>
        <source>鴿圓環病毒</source>
        <translation>Pigeon circovirus</translation>
    </message>
    <message>
        <source>龜黴漿菌</source>
        <translation>Tortoise mycoplasma</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅱ型</source>
        <translation>Pigeon adenovirus 2</translation>
    </message>
    <message>
        <source>海龜疱疹病毒</source>
        <translation>Sea turtle herpesvirus</translation>
    </message>
    <message>
        <source>副黏病毒/黃病毒</source>
        <translation>Paramyxovirus/Flavivirus</translation>
    </message>
    <message>
        <source>兔腦孢子蟲</source>
        <translation>Encephalitozoon cuniculi</translation>
    </message>
    <message>
        <source>兔病毒性出血症</source>
        <translation>Rabbit haemorrhagic disease</translation>
    </message>
    <message>
        <source>貂腸炎病毒</source>
        <translation>Mink enteritis virus</translation>
    </message>
    <message>
        <source>貂瘟熱病毒</source>
        <translation>Mink distemper virus</translation>
    </message>
    <message>
        <source>鳥類雙病毒</source>
        <translation>Avian dual virus panel</translation>
    </message>
    <message>
        <source>貂阿留申病病毒</source>
        <translation>Aleutian mink disease virus</translation>
    </message>
    <message>
        <source>蛇副黏病毒</source>
        <translation>Snake paramyxovirus</translation>
    </message>
    <message>
        <source>禽胃酵母</source>
        <translation>Avian gastric yeast</translation>
    </message>
    <message>
        <source>錦鯉疱疹病毒</source>
        <translation>Koi herpesvirus</translation>
    </message>
    <message>
        <source>蜥蜴隱孢子蟲</source>
        <translation>Lizard Cryptosporidium</translation>
    </message>
    <message>
        <source>蛇隱孢子蟲
蜥蜴隱孢子蟲</source>
        <translation>Snake Cryptosporidium
Lizard Cryptosporidium</translation>
    </message>
    <message>
        <source>陸龜疱疹病毒</source>
        <translation>Tortoise herpesvirus</translation>
    </message>
    <message>
        <source>蛇巢状病毒</source>
        <translation>Snake nidovirus</translation>
    </message>
    <message>
        <source>兔梅毒</source>
        <translation>Rabbit syphilis</translation>
    </message>
    <message>
        <source>該孔位不能使用呼吸道四項！</source>
        <translation>This well cannot take the respiratory panel (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用呼吸道五項！</source>
        <translation>This well cannot take the respiratory panel (5)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓艾滋/白血/傳腹項目！</source>
        <translation>This well cannot take the FIV/FeLV/FCoV panel!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓消化道四項！</source>
        <translation>This well cannot take the feline GI panel (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用人寵共通六項！</source>
        <translation>This well cannot take the zoonosis panel (6)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬貧血六項！</source>
        <translation>This well cannot take the canine anaemia panel (6)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬血液寄生蟲四項！</source>
        <translation>This well cannot take the canine blood parasites (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬消化道四項！</source>
        <translation>This well cannot take the canine GI panel (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬呼吸道四項！</source>
        <translation>This well cannot take the canine respiratory panel (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓口炎四項！</source>
        <translation>This well cannot take the feline stomatitis panel (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓貧血四項！</source>
        <translation>This well cannot take the feline anaemia panel (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用壁蝨套組！</source>
        <translation>This well cannot take the tick panel!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬呼吸道病原六項！</source>
        <translation>This well cannot take the canine respiratory panel (6)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓貧血六項！</source>
        <translation>This well cannot take the feline anaemia panel (6)!</translation>
    </message>
    <message>
        <source>樣本名不能爲空！</source>
        <translation>The sample name cannot be empty!</translation>
    </message>
    <message>
        <source>樣本名不能全是空格！</source>
        <translation>The sample name cannot be only spaces!</translation>
    </message>
    <message>
        <source>是否保存更改?</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>是否清除數據並退出?</source>
        <translation>Clear the data and leave?</translation>
    </message>
</context>
<context>
    <name>SampleExportDlg</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>SampleQcqaQueryDlg</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>样本ID</source>
        <translation>Sample ID</translation>
    </message>
    <message>
        <source>病人ID</source>
        <translation>Patient ID</translation>
    </message>
    <message>
        <source>测量起止日期</source>
        <translation>Run dates</translation>
    </message>
    <message>
        <source>--</source>
        <translation>--</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>起止日期输入错误，请重新输入!</source>
        <translation>Invalid date range, please enter it again!</translation>
    </message>
    <message>
        <source>未查询到满足条件的数据!</source>
        <translation>No data matches the query!</translation>
    </message>
</context>
<context>
    <name>SampleQueryDlg</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>樣本和時間</source>
        <translation>Sample and time</translation>
    </message>
    <message>
        <source>樣本ID</source>
        <translation>Sample ID</translation>
    </message>
    <message>
        <source>測量開始日期</source>
        <translation>Start date</translation>
    </message>
    <message>
        <source>選擇</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>測量結束日期</source>
        <translation>End date</translation>
    </message>
    <message>
        <source>樣本</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>查詢</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>日期编辑</source>
        <translation>Edit date</translation>
    </message>
    <message>
        <source>起止日期輸入錯誤，請重新輸入!</source>
        <translation>Invalid date range, please enter it again!</translation>
    </message>
    <message>
        <source>樣本ID輸入錯誤，請重新輸入!</source>
        <translation>Invalid sample ID, please enter it again!</translation>
    </message>
    <message>
        <source>未查詢到滿足條件的數據!</source>
        <translation>No data matches the query!</translation>
    </message>
</context>
<context>
    <name>SampleReportDlg</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>        项目                     Ct值                   结果</source>
        <translation>        Test                     Ct                   Result</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>样本名</source>
        <translation>Sample name</translation>
    </message>
    <message>
        <source>检测项</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Ct值</source>
        <translation>Ct</translation>
    </message>
    <message>
        <source>结果判断</source>
        <translation>Interpretation</translation>
    </message>
    <message>
        <source>sample ID</source>
        <translation>sample ID</translation>
    </message>
    <message>
        <source>Test item</source>
        <translation>Test item</translation>
    </message>
    <message>
        <source>Ct Value</source>
        <translation>Ct Value</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>临床表现:</source>
        <translation>Clinical signs:</translation>
    </message>
    <message>
        <source>呕吐拉稀</source>
        <translation>Vomiting, diarrhoea</translation>
    </message>
    <message>
        <source>Clinical symptom</source>
        <translation>Clinical symptom</translation>
    </message>
    <message>
        <source>检测项目:</source>
        <translation>Test:</translation>
    </message>
    <message>
        <source>样本类型:</source>
        <translation>Sample type:</translation>
    </message>
    <message>
        <source>Sample type</source>
        <translation>Sample type</translation>
    </message>
    <message>
        <source>貓细小病毒</source>
        <translation>Feline parvovirus</translation>
    </message>
    <message>
        <source>粪便拭纸</source>
        <translation>Faecal swab</translation>
    </message>
    <message>
        <source>扩增曲线:</source>
        <translation>Amplification curve:</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>结果:</source>
        <translation>Result:</translation>
    </message>
    <message>
        <source>结果判定说明:
当Ct&lt;35时，结果判定为阳性;
当Ct&gt;=35或无Ct值时，结果判定为阴性;</source>
        <translation>Interpretation:
Ct&lt;35: the result is positive;
Ct&gt;=35 or no Ct: the result is negative;</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Ct值：11.92
阳性</source>
        <translation>Ct: 11.92
Positive</translation>
    </message>
    <message>
        <source>结果说明:
1.阳性结果：样本中检测到相关病原体核酸;
2.阴性结果：样本中无相关病原体核酸或超出了检测方法的下限;
3.检测结果不直接做为临床确诊或排除病例的依据，仅供医生参考辅助诊断。</source>
        <translation>Notes:
1. Positive: nucleic acid of the pathogen was detected in the sample;
2. Negative: no nucleic acid of the pathogen in the sample, or below the detection limit of the method;
3. The result is not by itself a clinical diagnosis or exclusion; it assists the veterinarian&apos;s diagnosis.</translation>
    </message>
    <message>
        <source>医院：</source>
        <translation>Hospital:</translation>
    </message>
    <message>
        <source>报告时间：</source>
        <translation>Report time:</translation>
    </message>
    <message>
        <source>Hospital</source>
        <translation>Hospital</translation>
    </message>
    <message>
        <source>Report Date</source>
        <translation>Report Date</translation>
    </message>
    <message>
        <source>检验员：</source>
        <translation>Technician:</translation>
    </message>
    <message>
        <source>主治医生：</source>
        <translation>Attending vet:</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Inspector</translation>
    </message>
    <message>
        <source>Doctor</source>
        <translation>Doctor</translation>
    </message>
    <message>
        <source>XX宠物医院</source>
        <translation>XX Animal Hospital</translation>
    </message>
    <message>
        <source>2020.01.01</source>
        <translation>2020.01.01</translation>
    </message>
    <message>
        <source>XXX</source>
        <translation>XXX</translation>
    </message>
    <message>
        <source>声明：</source>
        <translation>Statement:</translation>
    </message>
    <message>
        <source>该检测报告仅对本次样本负责，结果仅供临床参考。如对检测结果有疑问，请于收到报告后7个工作日与本院联系。</source>
        <translation>This report covers only this sample; the results are for clinical reference only. If you have questions about the results, please contact us within 7 working days of receiving the report.</translation>
    </message>
    <message>
        <source>Notice：</source>
        <translation>Notice：</translation>
    </message>
    <message>
        <source>This report is only responsible for the sample and for clinical reference only. If you have any doubt in the results, 
 please contact with us within 7 working days after the report received.</source>
        <translation>This report is only responsible for the sample and for clinical reference only. If you have any doubt in the results, 
 please contact with us within 7 working days after the report received.</translation>
    </message>
    <message>
        <source>医院地址：</source>
        <translation>Hospital address:</translation>
    </message>
    <message>
        <source>联系电话：</source>
        <translation>Telephone:</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telephone</translation>
    </message>
    <message>
        <source>XX市XX区XX路XX号</source>
        <translation>No. XX, XX Road, XX District, XX City</translation>
    </message>
    <message>
        <source>000-00000000</source>
        <translation>000-00000000</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>阴性</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>阳性</source>
        <translation>Positive</translation>
    </message>
</context>
<context>
    <name>SampleSplineDlg</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Ct:</source>
        <translation>Ct:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>FAM</source>
        <translation>FAM</translation>
    </message>
    <message>
        <source>VIC</source>
        <translation>VIC</translation>
    </message>
    <message>
        <source>原始数据</source>
        <translation>Raw data</translation>
    </message>
    <message>
        <source>陰性</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>陽性</source>
        <translation>Positive</translation>
    </message>
    <message>
        <source>樣本ID</source>
        <translation>Sample ID</translation>
    </message>
    <message>
        <source>品類</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Result</translation>
    </message>
</context>
<context>
    <name>ScreenTestWidget</name>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
</context>
<context>
    <name>ServiceForm</name>
    <message>
        <source>保存失敗！</source>
        <translation>Save failed!</translation>
    </message>
    <message>
        <source>参数超出范围！</source>
        <translation>Parameter out of range!</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>設備資訊</source>
        <translation>Device info</translation>
    </message>
    <message>
        <source>日期時間</source>
        <translation>Date/time</translation>
    </message>
    <message>
        <source>系統設定</source>
        <translation>System</translation>
    </message>
    <message>
        <source>數據管理</source>
        <translation>Data management</translation>
    </message>
    <message>
        <source>通訊設定</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>儀器維護</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>廠商維護</source>
        <translation>Factory</translation>
    </message>
    <message>
        <source>常見問題</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>ShutdownWidget</name>
    <message>
        <source>請關閉電源!</source>
        <translation>Please switch the power off!</translation>
    </message>
    <message>
        <source>关机</source>
        <translation>Shut down</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>数据库密码错误或者已损坏,原文件已备份</source>
        <translation>Wrong database password or damaged database; the original file was backed up</translation>
    </message>
    <message>
        <source>數據庫讀取失敗，原文件保留不動，儀器重啓時將再次讀取！</source>
        <translation>The database could not be read. The file was kept as it is; the instrument reads it again at its next start!</translation>
    </message>
</context>
<context>
    <name>SystemInitWidget</name>
    <message>
        <source>初始化</source>
        <translation>Initialising</translation>
    </message>
    <message>
        <source>下位机初始化失败!</source>
        <translation>Controller initialisation failed!</translation>
    </message>
</context>
<context>
    <name>SystemSetWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>聲音設定</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>提示音</source>
        <translation>Beep</translation>
    </message>
    <message>
        <source>靜音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>語言設定</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>熒幕亮度調節</source>
        <translation>Screen brightness</translation>
    </message>
    <message>
        <source>儀器名稱</source>
        <translation>Instrument name</translation>
    </message>
    <message>
        <source>系統</source>
        <translation>System</translation>
    </message>
    <message>
        <source>系統設定已修改，是否保存？</source>
        <translation>System settings changed. Save?</translation>
    </message>
</context>
<context>
    <name>TempArgSetWidget</name>
    <message>
        <source>PID参数设置</source>
        <translation>PID settings</translation>
    </message>
    <message>
        <source>制冷片</source>
        <translation>Peltier</translation>
    </message>
    <message>
        <source>热盖</source>
        <translation>Lid</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>PCR温控调控系统</source>
        <translation>PCR temperature control</translation>
    </message>
    <message>
        <source>温控</source>
        <translation>Temp. control</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>制冷片傳感器異常！</source>
        <translation>Peltier sensor fault!</translation>
    </message>
    <message>
        <source>熱蓋傳感器異常！</source>
        <translation>Lid sensor fault!</translation>
    </message>
</context>
<context>
    <name>TouchCalibration</name>
    <message>
        <source>请点击十字叉校准触摸屏</source>
        <translation>Tap the cross to calibrate the touch screen</translation>
    </message>
    <message>
        <source>是否确认修改</source>
        <translation>Confirm the change?</translation>
    </message>
</context>
<context>
    <name>TouchCalibrationWidget</name>
    <message>
        <source>开始校准</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>触摸屏校准</source>
        <translation>Touch calibration</translation>
    </message>
</context>
<context>
    <name>TumblerDateTime</name>
    <message>
        <source>%1 年</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 月</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 日</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 時</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 分</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>WaitWidget</name>
    <message>
        <source>Done!</source>
        <translation>Done!</translation>
    </message>
</context>
<context>
    <name>WaveChart</name>
    <message>
        <source>曲线图</source>
        <translation>Chart</translation>
    </message>
</context>
<context>
    <name>WindTestWidget</name>
    <message>
        <source>风口测试</source>
        <translation>Air vent test</translation>
    </message>
    <message>
        <source>测试成功!</source>
        <translation>Test passed!</translation>
    </message>
    <message>
        <source>非法帧类型!</source>
        <translation>Invalid frame type!</translation>
    </message>
    <message>
        <source>非法命令标识!</source>
        <translation>Invalid command identifier!</translation>
    </message>
    <message>
        <source>指令长度错误!</source>
        <translation>Command length error!</translation>
    </message>
    <message>
        <source>校验和错误!</source>
        <translation>Checksum error!</translation>
    </message>
    <message>
        <source>测试失败!</source>
        <translation>Test failed!</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>Data export failed!</translation>
    </message>
    <message>
        <source>测试超时!</source>
        <translation>Test timed out!</translation>
    </message>
    <message>
        <source>测试中...</source>
        <translation>Testing...</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>开关量测试</source>
        <translation>Switch test</translation>
    </message>
    <message>
        <source>测试出风口</source>
        <translation>Test air outlet</translation>
    </message>
    <message>
        <source>测试进风口</source>
        <translation>Test air inlet</translation>
    </message>
    <message>
        <source>测试开盖锁</source>
        <translation>Test lid lock</translation>
    </message>
    <message>
        <source>测试电阻丝</source>
        <translation>Test heater wire</translation>
    </message>
</context>
<context>
    <name>ZSQLiteCipherDriver</name>
    <message>
        <source>Error opening database</source>
        <translation>Error opening database</translation>
    </message>
    <message>
        <source>Error closing database</source>
        <translation>Error closing database</translation>
    </message>
    <message>
        <source>Unable to begin transaction</source>
        <translation>Unable to begin transaction</translation>
    </message>
    <message>
        <source>Unable to commit transaction</source>
        <translation>Unable to commit transaction</translation>
    </message>
    <message>
        <source>Unable to rollback transaction</source>
        <translation>Unable to rollback transaction</translation>
    </message>
</context>
<context>
    <name>frmInput2019</name>
    <message>
        <source>英</source>
        <translation>英</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>中</source>
        <translation>中</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>q</source>
        <translation>q</translation>
    </message>
    <message>
        <source>w</source>
        <translation>w</translation>
    </message>
    <message>
        <source>e</source>
        <translation>e</translation>
    </message>
    <message>
        <source>r</source>
        <translation>r</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>u</source>
        <translation>u</translation>
    </message>
    <message>
        <source>i</source>
        <translation>i</translation>
    </message>
    <message>
        <source>o</source>
        <translation>o</translation>
    </message>
    <message>
        <source>p</source>
        <translation>p</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>d</source>
        <translation>d</translation>
    </message>
    <message>
        <source>f</source>
        <translation>f</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>j</source>
        <translation>j</translation>
    </message>
    <message>
        <source>k</source>
        <translation>k</translation>
    </message>
    <message>
        <source>l</source>
        <translation>l</translation>
    </message>
    <message>
        <source>z</source>
        <translation>z</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>c</source>
        <translation>c</translation>
    </message>
    <message>
        <source>v</source>
        <translation>v</translation>
    </message>
    <message>
        <source>b</source>
        <translation>b</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>&amp;&amp;123</source>
        <translation>&amp;&amp;123</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>~</source>
        <translation>~</translation>
    </message>
    <message>
        <source>@</source>
        <translation>@</translation>
    </message>
    <message>
        <source>￥</source>
        <translation>￥</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>_</source>
        <translation>_</translation>
    </message>
    <message>
        <source>/</source>
        <translation>/</translation>
    </message>
    <message>
        <source>\</source>
        <translation>\</translation>
    </message>
    <message>
        <source>|</source>
        <translation>|</translation>
    </message>
    <message>
        <source>&quot;</source>
        <translation>&quot;</translation>
    </message>
    <message>
        <source>&apos;</source>
        <translation>&apos;</translation>
    </message>
    <message>
        <source>1 / 3</source>
        <translation>1 / 3</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>,</source>
        <translation>,</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>;</source>
        <translation>;</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>!</source>
        <translation>!</translation>
    </message>
    <message>
        <source>ㄅ</source>
        <translation>ㄅ</translation>
    </message>
    <message>
        <source>ㄉ</source>
        <translation>ㄉ</translation>
    </message>
    <message>
        <source>ˇ</source>
        <translation>ˇ</translation>
    </message>
    <message>
        <source>ˋ</source>
        <translation>ˋ</translation>
    </message>
    <message>
        <source>ㄓ</source>
        <translation>ㄓ</translation>
    </message>
    <message>
        <source>ˊ</source>
        <translation>ˊ</translation>
    </message>
    <message>
        <source>˙</source>
        <translation>˙</translation>
    </message>
    <message>
        <source>ㄚ</source>
        <translation>ㄚ</translation>
    </message>
    <message>
        <source>ㄞ</source>
        <translation>ㄞ</translation>
    </message>
    <message>
        <source>ㄢ</source>
        <translation>ㄢ</translation>
    </message>
    <message>
        <source>ㄦ</source>
        <translation>ㄦ</translation>
    </message>
    <message>
        <source>ㄆ</source>
        <translation>ㄆ</translation>
    </message>
    <message>
        <source>ㄊ</source>
        <translation>ㄊ</translation>
    </message>
    <message>
        <source>ㄍ</source>
        <translation>ㄍ</translation>
    </message>
    <message>
        <source>ㄐ</source>
        <translation>ㄐ</translation>
    </message>
    <message>
        <source>ㄔ</source>
        <translation>ㄔ</translation>
    </message>
    <message>
        <source>ㄗ</source>
        <translation>ㄗ</translation>
    </message>
    <message>
        <source>一</source>
        <translation>一</translation>
    </message>
    <message>
        <source>ㄛ</source>
        <translation>ㄛ</translation>
    </message>
    <message>
        <source>ㄟ</source>
        <translation>ㄟ</translation>
    </message>
    <message>
        <source>ㄣ</source>
        <translation>ㄣ</translation>
    </message>
    <message>
        <source>ㄇ</source>
        <translation>ㄇ</translation>
    </message>
    <message>
        <source>ㄋ</source>
        <translation>ㄋ</translation>
    </message>
    <message>
        <source>ㄎ</source>
        <translation>ㄎ</translation>
    </message>
    <message>
        <source>ㄑ</source>
        <translation>ㄑ</translation>
    </message>
    <message>
        <source>ㄕ</source>
        <translation>ㄕ</translation>
    </message>
    <message>
        <source>ㄘ</source>
        <translation>ㄘ</translation>
    </message>
    <message>
        <source>ㄨ</source>
        <translation>ㄨ</translation>
    </message>
    <message>
        <source>ㄜ</source>
        <translation>ㄜ</translation>
    </message>
    <message>
        <source>ㄠ</source>
        <translation>ㄠ</translation>
    </message>
    <message>
        <source>ㄤ</source>
        <translation>ㄤ</translation>
    </message>
    <message>
        <source>ㄈ</source>
        <translation>ㄈ</translation>
    </message>
    <message>
        <source>ㄌ</source>
        <translation>ㄌ</translation>
    </message>
    <message>
        <source>ㄏ</source>
        <translation>ㄏ</translation>
    </message>
    <message>
        <source>ㄒ</source>
        <translation>ㄒ</translation>
    </message>
    <message>
        <source>ㄖ</source>
        <translation>ㄖ</translation>
    </message>
    <message>
        <source>ㄙ</source>
        <translation>ㄙ</translation>
    </message>
    <message>
        <source>ㄩ</source>
        <translation>ㄩ</translation>
    </message>
    <message>
        <source>ㄝ</source>
        <translation>ㄝ</translation>
    </message>
    <message>
        <source>ㄡ</source>
        <translation>ㄡ</translation>
    </message>
    <message>
        <source>ㄥ</source>
        <translation>ㄥ</translation>
    </message>
</context>
<context>
    <name>frmInputNumber</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>回车</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
