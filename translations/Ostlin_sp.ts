<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="zh_TW">
<context>
    <name>AgentManageWidget</name>
    <message>
        <source>網址管理</source>
        <translation>Dirección del servidor</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Puerto:</translation>
    </message>
    <message>
        <source>綁定</source>
        <translation>Vincular</translation>
    </message>
    <message>
        <source>數據管理</source>
        <translation>Gestión de datos</translation>
    </message>
    <message>
        <source>清空儀器數據</source>
        <translation>Borrar equipo</translation>
    </message>
    <message>
        <source>清空伺服器數據</source>
        <translation>Borrar servidor</translation>
    </message>
    <message>
        <source>檢測項目</source>
        <translation>Pruebas</translation>
    </message>
    <message>
        <source>寵物</source>
        <translation>Mascotas</translation>
    </message>
    <message>
        <source>異寵</source>
        <translation>Exóticos</translation>
    </message>
    <message>
        <source>大動物</source>
        <translation>Ganado</translation>
    </message>
    <message>
        <source>未綁定伺服器，请綁定</source>
        <translation>Ningún servidor vinculado. Vincule uno</translation>
    </message>
    <message>
        <source>刪除了數據庫文件，儀器即將重啓！</source>
        <translation>Archivo de base de datos eliminado. ¡El instrumento se reiniciará!</translation>
    </message>
    <message>
        <source>檢測項目至少選擇一個</source>
        <translation>Seleccione al menos un grupo de pruebas</translation>
    </message>
    <message>
        <source>維護</source>
        <translation>Mantenimiento</translation>
    </message>
    <message>
        <source>清除服務器數據成功!</source>
        <translation>¡Datos del servidor borrados!</translation>
    </message>
    <message>
        <source>是否刪除數據庫!</source>
        <translation>¿Eliminar la base de datos?</translation>
    </message>
    <message>
        <source>是否刪除服務器實驗數據!</source>
        <translation>¿Eliminar los datos de ensayos del servidor?</translation>
    </message>
    <message>
        <source>伺服器IP地址輸入錯誤！</source>
        <translation>¡Dirección IP del servidor no válida!</translation>
    </message>
    <message>
        <source>伺服器端口號輸入錯誤！</source>
        <translation>¡Puerto del servidor no válido!</translation>
    </message>
    <message>
        <source>已綁定伺服器！</source>
        <translation>¡Servidor vinculado!</translation>
    </message>
</context>
<context>
    <name>ButtunTest</name>
    <message>
        <source>返回</source>
        <translation>Atrás</translation>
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
        <translation>Impresora integrada</translation>
    </message>
    <message>
        <source>印表機</source>
        <translation>Impresora</translation>
    </message>
    <message>
        <source>PCL列印機</source>
        <translation>Impresora PCL</translation>
    </message>
    <message>
        <source>手動列印</source>
        <translation>Impresión manual</translation>
    </message>
    <message>
        <source>即時列印</source>
        <translation>Impresión inmediata</translation>
    </message>
    <message>
        <source>貓冠狀病毒</source>
        <translation>Coronavirus felino</translation>
    </message>
    <message>
        <source>貓小病毒</source>
        <translation>Parvovirus felino</translation>
    </message>
    <message>
        <source>貓卡里西病毒</source>
        <translation>Calicivirus felino</translation>
    </message>
    <message>
        <source>貓皰疹病毒</source>
        <translation>Herpesvirus felino</translation>
    </message>
    <message>
        <source>貓呼吸道黴漿菌</source>
        <translation>Mycoplasma respiratorio felino</translation>
    </message>
    <message>
        <source>貓披衣菌</source>
        <translation>Chlamydia felina</translation>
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
        <translation>Inmunodeficiencia felina (FIV)</translation>
    </message>
    <message>
        <source>貓免疫不全
病毒</source>
        <translation>Inmunodeficiencia
felina</translation>
    </message>
    <message>
        <source>貓白血病病毒</source>
        <translation>Virus de la leucemia felina</translation>
    </message>
    <message>
        <source>貓白血病
病毒</source>
        <translation>Leucemia
felina</translation>
    </message>
    <message>
        <source>萊姆病</source>
        <translation>Enfermedad de Lyme</translation>
    </message>
    <message>
        <source>貓卡里西病毒
貓皰疹病毒</source>
        <translation>Calicivirus felino
Herpesvirus felino</translation>
    </message>
    <message>
        <source>貓小病毒
貓冠狀病毒</source>
        <translation>Parvovirus felino
Coronavirus felino</translation>
    </message>
    <message>
        <source>犬冠狀病毒</source>
        <translation>Coronavirus canino</translation>
    </message>
    <message>
        <source>犬小病毒</source>
        <translation>Parvovirus canino</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌</source>
        <translation>Mycoplasma respiratorio canino</translation>
    </message>
    <message>
        <source>焦蟲不分型</source>
        <translation>Babesia (sin tipificar)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒</source>
        <translation>Virus del moquillo canino</translation>
    </message>
    <message>
        <source>犬副流感病毒</source>
        <translation>Parainfluenza canina</translation>
    </message>
    <message>
        <source>鉤端螺旋體</source>
        <translation>Leptospira</translation>
    </message>
    <message>
        <source>犬輪狀病毒</source>
        <translation>Rotavirus canino</translation>
    </message>
    <message>
        <source>犬腺病毒I型</source>
        <translation>Adenovirus canino 1</translation>
    </message>
    <message>
        <source>犬腺病毒II型</source>
        <translation>Adenovirus canino 2</translation>
    </message>
    <message>
        <source>心絲蟲</source>
        <translation>Dirofilaria</translation>
    </message>
    <message>
        <source>艾利希體</source>
        <translation>Ehrlichia</translation>
    </message>
    <message>
        <source>犬小病毒
犬冠狀病毒</source>
        <translation>Parvovirus canino
Coronavirus canino</translation>
    </message>
    <message>
        <source>貓披衣菌
貓呼吸道黴漿菌</source>
        <translation>Chlamydia felina
Mycoplasma resp. felino</translation>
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
        <translation>Chlamydia canina
Mycoplasma resp. canino</translation>
    </message>
    <message>
        <source>犬披衣菌</source>
        <translation>Chlamydia canina</translation>
    </message>
    <message>
        <source>狂犬病毒</source>
        <translation>Virus de la rabia</translation>
    </message>
    <message>
        <source>毛滴蟲</source>
        <translation>Trichomonas</translation>
    </message>
    <message>
        <source>貓免疫不全病毒
貓白血病病毒</source>
        <translation>Inmunodeficiencia felina
Leucemia felina</translation>
    </message>
    <message>
        <source>非洲豬瘟病毒</source>
        <translation>Peste porcina africana</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gB基因)</source>
        <translation>Pseudorrabia (gen gB)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒
(gB基因)</source>
        <translation>Virus de la pseudorrabia
(gen gB)</translation>
    </message>
    <message>
        <source>口蹄疫病毒(通用型)</source>
        <translation>Fiebre aftosa (universal)</translation>
    </message>
    <message>
        <source>口蹄疫病毒
(通用型)</source>
        <translation>Fiebre aftosa
(universal)</translation>
    </message>
    <message>
        <source>豬圓環病毒2型</source>
        <translation>Circovirus porcino 2</translation>
    </message>
    <message>
        <source>猪繁殖与呼吸综合征(通用型)</source>
        <translation>Virus del PRRS (universal)</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸
綜合徵(通用型)</source>
        <translation>Virus del PRRS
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
Dirofilaria</translation>
    </message>
    <message>
        <source>犬貧血六項</source>
        <translation>Panel de anemia canina (6)</translation>
    </message>
    <message>
        <source>萊姆病/艾利希體</source>
        <translation>Enfermedad de Lyme/Ehrlichia</translation>
    </message>
    <message>
        <source>萊姆病
艾利希體</source>
        <translation>Enfermedad de Lyme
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
        <translation>Hemoparásitos caninos (4)</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體/心絲蟲</source>
        <translation>A. phagocytophilum/Dirofilaria</translation>
    </message>
    <message>
        <source>嗜吞噬球無形體
心絲蟲</source>
        <translation>A. phagocytophilum
Dirofilaria</translation>
    </message>
    <message>
        <source>犬消化道四項</source>
        <translation>Panel digestivo canino (4)</translation>
    </message>
    <message>
        <source>犬消化道四项</source>
        <translation>Panel digestivo canino (4)</translation>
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
        <translation>Panel respiratorio canino (4)</translation>
    </message>
    <message>
        <source>犬呼吸道四项</source>
        <translation>Panel respiratorio canino (4)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒/犬腺病毒II型</source>
        <translation>Moquillo/Adenovirus canino 2</translation>
    </message>
    <message>
        <source>犬瘟熱病毒
犬腺病毒II型</source>
        <translation>Moquillo canino
Adenovirus canino 2</translation>
    </message>
    <message>
        <source>犬副流感病毒/博德氏菌</source>
        <translation>Parainfluenza/Bordetella</translation>
    </message>
    <message>
        <source>犬副流感病毒
博德氏菌</source>
        <translation>Parainfluenza canina
Bordetella</translation>
    </message>
    <message>
        <source>鸚鵡博爾納病毒</source>
        <translation>Bornavirus aviar</translation>
    </message>
    <message>
        <source>鸚鵡
博爾納病毒</source>
        <translation>Bornavirus
aviar</translation>
    </message>
    <message>
        <source>鸚鵡啄羽症病毒</source>
        <translation>Enf. del pico y las plumas</translation>
    </message>
    <message>
        <source>鸚鵡
喙羽病病毒</source>
        <translation>Enfermedad del pico
y las plumas</translation>
    </message>
    <message>
        <source>法蘭西斯掉羽症</source>
        <translation>Muda francesa</translation>
    </message>
    <message>
        <source>貓貧血四項</source>
        <translation>Panel de anemia felina (4)</translation>
    </message>
    <message>
        <source>貓抓熱/血液微漿菌</source>
        <translation>Bartonella/Hemoplasma</translation>
    </message>
    <message>
        <source>貓抓熱
血液黴漿菌</source>
        <translation>Bartonella
Hemoplasma</translation>
    </message>
    <message>
        <source>血液黴漿菌</source>
        <translation>Hemoplasma</translation>
    </message>
    <message>
        <source>鸚鵡熱披衣菌</source>
        <translation>Chlamydia psittaci</translation>
    </message>
    <message>
        <source>鸚鵡皰疹病毒</source>
        <translation>Herpesvirus de psitácidas</translation>
    </message>
    <message>
        <source>鴿副黏液病毒</source>
        <translation>Paramixovirus de la paloma</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅰ型</source>
        <translation>Adenovirus de la paloma 1</translation>
    </message>
    <message>
        <source>鳥毛滴蟲</source>
        <translation>Trichomonas gallinae</translation>
    </message>
    <message>
        <source>鴿圓環病毒</source>
        <translation>Circovirus de la paloma</translation>
    </message>
    <message>
        <source>龜黴漿菌</source>
        <translation>Mycoplasma de tortugas</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅱ型</source>
        <translation>Adenovirus de la paloma 2</translation>
    </message>
    <message>
        <source>海龜疱疹病毒</source>
        <translation>Herpesvirus de tortuga marina</translation>
    </message>
    <message>
        <source>副黏病毒/黃病毒</source>
        <translation>Paramixovirus/Flavivirus</translation>
    </message>
    <message>
        <source>副黏病毒
黃病毒</source>
        <translation>Paramixovirus
Flavivirus</translation>
    </message>
    <message>
        <source>副黏病毒</source>
        <translation>Paramixovirus</translation>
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
        <translation>Enf. hemorrágica del conejo</translation>
    </message>
    <message>
        <source>貂腸炎病毒毒</source>
        <translation>Enteritis del visón</translation>
    </message>
    <message>
        <source>貂瘟熱病毒</source>
        <translation>Virus del moquillo del visón</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸綜合徵(變異株)</source>
        <translation>Virus del PRRS (variante)</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸
綜合徵(變異株)</source>
        <translation>Virus del PRRS
(variante)</translation>
    </message>
    <message>
        <source>豬瘟病毒(通用型)</source>
        <translation>Peste porcina clásica (univ.)</translation>
    </message>
    <message>
        <source>豬瘟病毒
(通用型)</source>
        <translation>Peste porcina clásica
(universal)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gE基因)</source>
        <translation>Pseudorrabia (gen gE)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒
(gE基因)</source>
        <translation>Virus de la pseudorrabia
(gen gE)</translation>
    </message>
    <message>
        <source>豬流行性腹瀉病毒(通用型)</source>
        <translation>Virus PED (universal)</translation>
    </message>
    <message>
        <source>豬流行性腹瀉
病毒(通用型)</source>
        <translation>Diarrea epidémica porcina
(universal)</translation>
    </message>
    <message>
        <source>豬傳染性胃腸炎病毒</source>
        <translation>Gastroenteritis transmisible</translation>
    </message>
    <message>
        <source>豬傳染性
胃腸炎病毒</source>
        <translation>Gastroenteritis
transmisible porcina</translation>
    </message>
    <message>
        <source>豬鏈球菌2型</source>
        <translation>Streptococcus suis tipo 2</translation>
    </message>
    <message>
        <source>乙型腦炎病毒(通用型)</source>
        <translation>Encefalitis japonesa (univ.)</translation>
    </message>
    <message>
        <source>乙型腦炎
病毒(通用型)</source>
        <translation>Encefalitis japonesa
(universal)</translation>
    </message>
    <message>
        <source>豬細小病毒</source>
        <translation>Parvovirus porcino</translation>
    </message>
    <message>
        <source>豬Delta冠狀病毒</source>
        <translation>Deltacoronavirus porcino</translation>
    </message>
    <message>
        <source>豬Delta
冠状病毒</source>
        <translation>Deltacoronavirus
porcino</translation>
    </message>
    <message>
        <source>副豬嗜血桿菌</source>
        <translation>Glaesserella parasuis</translation>
    </message>
    <message>
        <source>小反芻獸疫病毒</source>
        <translation>Peste de pequeños rumiantes</translation>
    </message>
    <message>
        <source>牛結節性皮膚病病毒</source>
        <translation>Dermatosis nodular contagiosa</translation>
    </message>
    <message>
        <source>牛結節性
皮膚病病毒</source>
        <translation>Dermatosis nodular
contagiosa</translation>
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
        <translation>Enf. del pico y las plumas
Muda francesa</translation>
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
        <translation>Enfermedad aleutiana</translation>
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
        <translation>Paramixovirus de serpientes</translation>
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
        <translation>Hemoplasma felino</translation>
    </message>
    <message>
        <source>嗜肝DNA病毒</source>
        <translation>Hepadnavirus</translation>
    </message>
    <message>
        <source>發熱伴血小板減少綜合症</source>
        <translation>Virus SFTS</translation>
    </message>
    <message>
        <source>犬流感病毒</source>
        <translation>Virus de la influenza canina</translation>
    </message>
    <message>
        <source>犬呼吸道冠狀病毒</source>
        <translation>Coronavirus resp. canino</translation>
    </message>
    <message>
        <source>犬疱疹病毒1型</source>
        <translation>Herpesvirus canino 1</translation>
    </message>
    <message>
        <source>犬肺炎病毒</source>
        <translation>Pneumovirus canino</translation>
    </message>
    <message>
        <source>犬呼吸道病原六項</source>
        <translation>Panel respiratorio canino (6)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒
犬副流感病毒</source>
        <translation>Moquillo canino
Parainfluenza canina</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌
犬流感病毒</source>
        <translation>Mycoplasma resp. canino
Influenza canina</translation>
    </message>
    <message>
        <source>肝簇蟲</source>
        <translation>Hepatozoon</translation>
    </message>
    <message>
        <source>禽胃酵母</source>
        <translation>Levadura gástrica aviar</translation>
    </message>
    <message>
        <source>錦鯉疱疹病毒</source>
        <translation>Herpesvirus de la carpa koi</translation>
    </message>
    <message>
        <source>蜥蜴隱孢子蟲</source>
        <translation>Cryptosporidium de lagartos</translation>
    </message>
    <message>
        <source>蛇隱孢子蟲
蜥蜴隱孢子蟲</source>
        <translation>Cryptosporidium serpientes
Cryptosporidium lagartos</translation>
    </message>
    <message>
        <source>蛇隱孢子蟲</source>
        <translation>Cryptosporidium de serpientes</translation>
    </message>
    <message>
        <source>陸龜疱疹病毒</source>
        <translation>Herpesvirus de tortuga</translation>
    </message>
    <message>
        <source>沙門氏菌</source>
        <translation>Salmonella</translation>
    </message>
    <message>
        <source>貓貧血六項</source>
        <translation>Panel de anemia felina (6)</translation>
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
        <translation>Hemoplasma felino (sin tipo)</translation>
    </message>
    <message>
        <source>犬皰疹病毒1型</source>
        <translation>Herpesvirus canino 1</translation>
    </message>
    <message>
        <source>蛇巢状病毒</source>
        <translation>Nidovirus de serpientes</translation>
    </message>
    <message>
        <source>兔梅毒</source>
        <translation>Sífilis del conejo</translation>
    </message>
    <message>
        <source>白蛋白</source>
        <translation>Albúmina</translation>
    </message>
    <message>
        <source>鹼性磷酸酶</source>
        <translation>Fosfatasa alcalina</translation>
    </message>
    <message>
        <source>谷丙轉氨酶</source>
        <translation>ALT</translation>
    </message>
    <message>
        <source>澱粉酶</source>
        <translation>Amilasa</translation>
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
        <translation>Dirección IP</translation>
    </message>
    <message>
        <source>子網路遮罩</source>
        <translation>Máscara</translation>
    </message>
    <message>
        <source>預設閘道</source>
        <translation>Puerta de enlace</translation>
    </message>
    <message>
        <source>wifi連接</source>
        <translation>Conexión Wi-Fi</translation>
    </message>
    <message>
        <source>掃描wifi</source>
        <translation>Buscar Wi-Fi</translation>
    </message>
    <message>
        <source>wifi名稱</source>
        <translation>Red Wi-Fi</translation>
    </message>
    <message>
        <source>wifi密碼</source>
        <translation>Contraseña Wi-Fi</translation>
    </message>
    <message>
        <source>連接wifi</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>獲取本機wifi IP</source>
        <translation>Ver IP Wi-Fi</translation>
    </message>
    <message>
        <source>網路</source>
        <translation>Red</translation>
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
        <translation>Red Wi-Fi: </translation>
    </message>
    <message>
        <source>WiFi閘道: </source>
        <translation>Puerta de enlace Wi-Fi: </translation>
    </message>
    <message>
        <source>WiFi IP: </source>
        <translation>IP Wi-Fi: </translation>
    </message>
    <message>
        <source>獲取網卡信息失敗！</source>
        <translation>¡No se pudo leer el adaptador de red!</translation>
    </message>
    <message>
        <source>通信設置已修改，是否保存？</source>
        <translation>Ajustes de comunicación cambiados. ¿Guardar?</translation>
    </message>
    <message>
        <source>保存失敗！</source>
        <translation>¡Error al guardar!</translation>
    </message>
</context>
<context>
    <name>CoolingTempCheck</name>
    <message>
        <source>第一轮升温</source>
        <translation>Ronda 1 calentar</translation>
    </message>
    <message>
        <source>第一轮降温</source>
        <translation>Ronda 1 enfriar</translation>
    </message>
    <message>
        <source>第二轮升温</source>
        <translation>Ronda 2 calentar</translation>
    </message>
    <message>
        <source>第二轮降温</source>
        <translation>Ronda 2 enfriar</translation>
    </message>
    <message>
        <source>第三轮升温</source>
        <translation>Ronda 3 calentar</translation>
    </message>
    <message>
        <source>第三轮降温</source>
        <translation>Ronda 3 enfriar</translation>
    </message>
    <message>
        <source>平均速率</source>
        <translation>Velocidad media</translation>
    </message>
    <message>
        <source>平均速率标准</source>
        <translation>Límite de vel. media</translation>
    </message>
    <message>
        <source>最大速率</source>
        <translation>Velocidad máx.</translation>
    </message>
    <message>
        <source>制冷片</source>
        <translation>Peltier</translation>
    </message>
    <message>
        <source>热盖</source>
        <translation>Tapa</translation>
    </message>
    <message>
        <source>散热片</source>
        <translation>Disipador</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>当前次数   : </source>
        <translation>Ciclo actual: </translation>
    </message>
    <message>
        <source>制冷片温度 : </source>
        <translation>Temp. Peltier: </translation>
    </message>
    <message>
        <source>实验次数 :  </source>
        <translation>Ciclos:  </translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>制冷片、热盖、散热片温度曲线</source>
        <translation>Temperaturas de Peltier, tapa y disipador</translation>
    </message>
    <message>
        <source>制冷片检测</source>
        <translation>Prueba del Peltier</translation>
    </message>
    <message>
        <source>制冷片傳感器異常！</source>
        <translation>¡Fallo del sensor del Peltier!</translation>
    </message>
    <message>
        <source>熱蓋傳感器異常！</source>
        <translation>¡Fallo del sensor de la tapa!</translation>
    </message>
    <message>
        <source>所有轮次制冷片性能检测已完成！</source>
        <translation>¡Prueba del Peltier terminada en todas las rondas!</translation>
    </message>
</context>
<context>
    <name>DaSetWidget</name>
    <message>
        <source>通道1</source>
        <translation>Canal 1</translation>
    </message>
    <message>
        <source>通道2</source>
        <translation>Canal 2</translation>
    </message>
    <message>
        <source>通道3</source>
        <translation>Canal 3</translation>
    </message>
    <message>
        <source>DA设置</source>
        <translation>Ajuste DA</translation>
    </message>
    <message>
        <source>更新PD失败!</source>
        <translation>¡Fallo al actualizar PD!</translation>
    </message>
    <message>
        <source>测试PD失败!</source>
        <translation>¡Fallo en la prueba de PD!</translation>
    </message>
    <message>
        <source>测试超时!</source>
        <translation>¡Tiempo de prueba agotado!</translation>
    </message>
    <message>
        <source>测试中...</source>
        <translation>Probando...</translation>
    </message>
    <message>
        <source>更新PD中...</source>
        <translation>Actualizando PD...</translation>
    </message>
    <message>
        <source>测试成功!</source>
        <translation>¡Prueba correcta!</translation>
    </message>
    <message>
        <source>更新PD成功!</source>
        <translation>¡PD actualizado!</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>PD通道ADC</source>
        <translation>ADC del canal PD</translation>
    </message>
    <message>
        <source>PD通道</source>
        <translation>Canal PD</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Probar</translation>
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
        <translation>Subir/bajar del servidor</translation>
    </message>
    <message>
        <source>      上傳數據</source>
        <translation>      Subir datos</translation>
    </message>
    <message>
        <source>      下載數據</source>
        <translation>      Bajar datos</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>選擇日期</source>
        <translation>Elegir fecha</translation>
    </message>
    <message>
        <source>USB隨身碟匯入匯出</source>
        <translation>Importar/exportar por USB</translation>
    </message>
    <message>
        <source>      匯入數據</source>
        <translation>      Importar</translation>
    </message>
    <message>
        <source>      匯出數據</source>
        <translation>      Exportar</translation>
    </message>
    <message>
        <source>      匯出日誌</source>
        <translation>      Registros</translation>
    </message>
    <message>
        <source>      其他</source>
        <translation>      Otros</translation>
    </message>
    <message>
        <source>數據</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>未檢測到USB！</source>
        <translation>¡No se detectó memoria USB!</translation>
    </message>
    <message>
        <source>未檢測到AppDatabase.db!</source>
        <translation>¡No se encontró AppDatabase.db!</translation>
    </message>
    <message>
        <source>是否導入AppDatabase.db</source>
        <translation>¿Importar AppDatabase.db?</translation>
    </message>
    <message>
        <source>正在導入數據中...</source>
        <translation>Importando datos...</translation>
    </message>
    <message>
        <source>AppDatabase.db導入失敗!</source>
        <translation>¡Fallo al importar AppDatabase.db!</translation>
    </message>
    <message>
        <source>AppDatabase.db導入成功!</source>
        <translation>¡AppDatabase.db importado!</translation>
    </message>
    <message>
        <source>未檢測到導出文件夾！</source>
        <translation>¡No se encontró la carpeta de exportación!</translation>
    </message>
    <message>
        <source>是否進行數據導出？</source>
        <translation>¿Exportar datos?</translation>
    </message>
    <message>
        <source>正在導出數據中...</source>
        <translation>Exportando datos...</translation>
    </message>
    <message>
        <source>數據導出成功!</source>
        <translation>¡Datos exportados!</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>¡Fallo al exportar los datos!</translation>
    </message>
    <message>
        <source>是否導出日誌文件？</source>
        <translation>¿Exportar los archivos de registro?</translation>
    </message>
    <message>
        <source>正在導出日誌文件...</source>
        <translation>Exportando registros...</translation>
    </message>
    <message>
        <source>日誌文件導出成功！</source>
        <translation>¡Registro exportado!</translation>
    </message>
    <message>
        <source>日誌文件導出失敗！</source>
        <translation>¡Fallo al exportar el registro!</translation>
    </message>
    <message>
        <source>是否進行數據導入？</source>
        <translation>¿Importar datos?</translation>
    </message>
    <message>
        <source>數據腳本驗證失敗，未執行！</source>
        <translation>¡El script de datos no superó la verificación y no se ejecutó!</translation>
    </message>
    <message>
        <source>數據導入失敗！</source>
        <translation>¡Fallo al importar los datos!</translation>
    </message>
    <message>
        <source>數據導入成功！</source>
        <translation>¡Datos importados!</translation>
    </message>
    <message>
        <source>時間編輯</source>
        <translation>Editar hora</translation>
    </message>
    <message>
        <source>是否上傳一個月數據？</source>
        <translation>¿Subir los datos de un mes?</translation>
    </message>
    <message>
        <source>上傳數據%p%...</source>
        <translation>Subiendo datos %p%...</translation>
    </message>
    <message>
        <source>是否下載數據？</source>
        <translation>¿Bajar datos?</translation>
    </message>
    <message>
        <source>下載數據%p%...</source>
        <translation>Bajando datos %p%...</translation>
    </message>
    <message>
        <source>上傳成功</source>
        <translation>Subida completa</translation>
    </message>
    <message>
        <source>下載成功</source>
        <translation>Descarga completa</translation>
    </message>
    <message>
        <source>下載數據完成%p%</source>
        <translation>Descarga completa %p%</translation>
    </message>
</context>
<context>
    <name>DateSetWidget</name>
    <message>
        <source>東11區 澳大利亞東部標準夏時制</source>
        <translation>UTC+11 Hora de verano de Australia Oriental</translation>
    </message>
    <message>
        <source>東10區 澳大利亞東部標準時間</source>
        <translation>UTC+10 Hora estándar de Australia Oriental</translation>
    </message>
    <message>
        <source>東9區 日本標準時間</source>
        <translation>UTC+9 Hora estándar de Japón</translation>
    </message>
    <message>
        <source>東8區 中國北京時間</source>
        <translation>UTC+8 Hora de China (Pekín)</translation>
    </message>
    <message>
        <source>東7區 澳大利亞聖誕島時間</source>
        <translation>UTC+7 Hora de la Isla de Navidad</translation>
    </message>
    <message>
        <source>東6區 哈薩克斯坦阿拉木圖時間</source>
        <translation>UTC+6 Hora de Almatý (Kazajistán)</translation>
    </message>
    <message>
        <source>東5區 馬爾代夫時間</source>
        <translation>UTC+5 Hora de Maldivas</translation>
    </message>
    <message>
        <source>東4區 毛里求斯時間</source>
        <translation>UTC+4 Hora de Mauricio</translation>
    </message>
    <message>
        <source>東3區 希臘地中海時間</source>
        <translation>UTC+3 Hora mediterránea de Grecia</translation>
    </message>
    <message>
        <source>東2區 以色列標準時間</source>
        <translation>UTC+2 Hora estándar de Israel</translation>
    </message>
    <message>
        <source>東1區 挪威標準時間</source>
        <translation>UTC+1 Hora estándar de Noruega</translation>
    </message>
    <message>
        <source>中時區 格林尼治標準時間</source>
        <translation>UTC Hora de Greenwich</translation>
    </message>
    <message>
        <source>西1區 西非時間</source>
        <translation>UTC-1 Hora de África Occidental</translation>
    </message>
    <message>
        <source>西2區 巴西利亞夏令時</source>
        <translation>UTC-2 Hora de verano de Brasilia</translation>
    </message>
    <message>
        <source>西3區 巴西利亞時間</source>
        <translation>UTC-3 Hora de Brasilia</translation>
    </message>
    <message>
        <source>西4區 大西洋標準時間</source>
        <translation>UTC-4 Hora estándar del Atlántico</translation>
    </message>
    <message>
        <source>西5區 東部標準時間</source>
        <translation>UTC-5 Hora estándar del Este</translation>
    </message>
    <message>
        <source>西6區 中部標準時間</source>
        <translation>UTC-6 Hora estándar central</translation>
    </message>
    <message>
        <source>西7區 太平洋夏時制</source>
        <translation>UTC-7 Hora de verano del Pacífico</translation>
    </message>
    <message>
        <source>西8區 太平洋標準時間</source>
        <translation>UTC-8 Hora estándar del Pacífico</translation>
    </message>
    <message>
        <source>西9區 阿拉斯加標準時間</source>
        <translation>UTC-9 Hora estándar de Alaska</translation>
    </message>
    <message>
        <source>西10區 夏威夷標準時間</source>
        <translation>UTC-10 Hora estándar de Hawái</translation>
    </message>
    <message>
        <source>西11區 阿拉斯加諾姆時間</source>
        <translation>UTC-11 Hora de Nome (Alaska)</translation>
    </message>
    <message>
        <source>東西12區 新西蘭標準時間</source>
        <translation>UTC±12 Hora estándar de Nueva Zelanda</translation>
    </message>
    <message>
        <source>日期時間設置</source>
        <translation>Fecha y hora</translation>
    </message>
    <message>
        <source>日期:</source>
        <translation>Fecha:</translation>
    </message>
    <message>
        <source>時間:</source>
        <translation>Hora:</translation>
    </message>
    <message>
        <source>選擇</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>自動獲取時間</source>
        <translation>Hora automática</translation>
    </message>
    <message>
        <source>較時</source>
        <translation>Sincronizar</translation>
    </message>
    <message>
        <source>時區選擇:</source>
        <translation>Zona horaria:</translation>
    </message>
    <message>
        <source>較時服務器選擇:</source>
        <translation>Servidor de hora:</translation>
    </message>
    <message>
        <source>日期格式</source>
        <translation>Formato de fecha</translation>
    </message>
    <message>
        <source>日期格式:</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>校時服務器保存成功！</source>
        <translation>¡Servidor de hora guardado!</translation>
    </message>
    <message>
        <source>系統時區已修改，是否保存？</source>
        <translation>Zona horaria cambiada. ¿Guardar?</translation>
    </message>
    <message>
        <source>日期格式已修改，是否保存？</source>
        <translation>Formato de fecha cambiado. ¿Guardar?</translation>
    </message>
    <message>
        <source>系統時間已修改，是否保存？</source>
        <translation>Hora del sistema cambiada. ¿Guardar?</translation>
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
        <translation>Aceptar</translation>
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
        <translation>Editar hora</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>DeviceInfoWidget</name>
    <message>
        <source>儀器序號：</source>
        <translation>Número de serie:</translation>
    </message>
    <message>
        <source>儀器名稱：</source>
        <translation>Nombre del instrumento:</translation>
    </message>
    <message>
        <source>完整版本：</source>
        <translation>Versión completa:</translation>
    </message>
    <message>
        <source>發布版本：</source>
        <translation>Versión publicada:</translation>
    </message>
    <message>
        <source>溫度傳感器版本：</source>
        <translation>Versión del sensor de temperatura:</translation>
    </message>
    <message>
        <source>風扇版本：</source>
        <translation>Versión del ventilador:</translation>
    </message>
    <message>
        <source>熱蓋溫度傳感器版本：</source>
        <translation>Versión del sensor de la tapa:</translation>
    </message>
    <message>
        <source>擴增程式：</source>
        <translation>Programa de amplificación:</translation>
    </message>
    <message>
        <source>      程式更新</source>
        <translation>      Actualizar</translation>
    </message>
    <message>
        <source>檢查壓縮文件完成</source>
        <translation>Paquete comprobado</translation>
    </message>
    <message>
        <source>檢查未通過，壓縮文件錯誤！</source>
        <translation>Comprobación fallida: ¡paquete dañado!</translation>
    </message>
    <message>
        <source>程式是最新版本！</source>
        <translation>¡El software está actualizado!</translation>
    </message>
    <message>
        <source>檢查壓縮文件</source>
        <translation>Comprobando el paquete</translation>
    </message>
    <message>
        <source>系統升級進度</source>
        <translation>Progreso de actualización del sistema</translation>
    </message>
    <message>
        <source>系統升級完成</source>
        <translation>Actualización del sistema completa</translation>
    </message>
    <message>
        <source>設備升級進度</source>
        <translation>Progreso de actualización del dispositivo</translation>
    </message>
    <message>
        <source>設備升級完成</source>
        <translation>Actualización del dispositivo completa</translation>
    </message>
    <message>
        <source>升级文件系统</source>
        <translation>Actualizar sistema de archivos</translation>
    </message>
    <message>
        <source>APP升級進度</source>
        <translation>Progreso de actualización de la aplicación</translation>
    </message>
    <message>
        <source>APP升級完成</source>
        <translation>Actualización de la aplicación completa</translation>
    </message>
    <message>
        <source>升級完成，準備重啓</source>
        <translation>Actualización completa, reiniciando</translation>
    </message>
    <message>
        <source>主MCU升級完成！校驗數據中...</source>
        <translation>¡MCU principal actualizado! Verificando datos...</translation>
    </message>
    <message>
        <source>次MCU升級完成！校驗數據中...</source>
        <translation>¡MCU secundario actualizado! Verificando datos...</translation>
    </message>
    <message>
        <source>MCU升級完成！</source>
        <translation>¡Actualización de MCU completa!</translation>
    </message>
    <message>
        <source>次MCU升級完成！</source>
        <translation>¡Actualización del MCU secundario completa!</translation>
    </message>
    <message>
        <source>通信錯誤！</source>
        <translation>¡Error de comunicación!</translation>
    </message>
    <message>
        <source>升级MCU</source>
        <translation>Actualizar MCU</translation>
    </message>
    <message>
        <source>升级次MCU</source>
        <translation>Actualizar MCU secundario</translation>
    </message>
    <message>
        <source>MCU固件文件錯誤！</source>
        <translation>¡Error en el archivo de firmware de MCU!</translation>
    </message>
    <message>
        <source>未检测到USB!</source>
        <translation>¡No se detectó memoria USB!</translation>
    </message>
    <message>
        <source>是否进行主MCU升级？</source>
        <translation>¿Actualizar el MCU principal?</translation>
    </message>
    <message>
        <source>是否进行次MCU升级？</source>
        <translation>¿Actualizar el MCU secundario?</translation>
    </message>
    <message>
        <source>是否进行系统升级？</source>
        <translation>¿Actualizar el sistema?</translation>
    </message>
    <message>
        <source>是否进行APP升级？</source>
        <translation>¿Actualizar la aplicación?</translation>
    </message>
    <message>
        <source>是否进行文件系统升级？</source>
        <translation>¿Actualizar el sistema de archivos?</translation>
    </message>
    <message>
        <source>是否进行时序文件升级？</source>
        <translation>¿Actualizar el archivo de tiempos?</translation>
    </message>
    <message>
        <source>是否进行设备树升级？</source>
        <translation>¿Actualizar el árbol de dispositivos?</translation>
    </message>
    <message>
        <source>拷贝文件到系统中去</source>
        <translation>Copiando archivos al sistema</translation>
    </message>
    <message>
        <source>解压缩文件VN_UPDATE.OTA</source>
        <translation>Descomprimiendo VN_UPDATE.OTA</translation>
    </message>
    <message>
        <source>升级内核</source>
        <translation>Actualizar kernel</translation>
    </message>
    <message>
        <source>升级APP</source>
        <translation>Actualizar aplicación</translation>
    </message>
    <message>
        <source>升级完成,准备重启</source>
        <translation>Actualización completa, reiniciando</translation>
    </message>
    <message>
        <source>升级设备树</source>
        <translation>Actualizar árbol de dispositivos</translation>
    </message>
    <message>
        <source>升级时序文件</source>
        <translation>Actualizar archivo de tiempos</translation>
    </message>
    <message>
        <source>正常程式</source>
        <translation>Programa normal</translation>
    </message>
    <message>
        <source>老化程式</source>
        <translation>Programa de envejecimiento</translation>
    </message>
    <message>
        <source>45個循環</source>
        <translation>45 ciclos</translation>
    </message>
    <message>
        <source>資訊</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>升級包下載成功</source>
        <translation>Paquete de actualización descargado</translation>
    </message>
    <message>
        <source>升級包下載成功，是否進行升級？</source>
        <translation>Paquete de actualización descargado. ¿Actualizar ahora?</translation>
    </message>
    <message>
        <source>正在下載升級包%1%...</source>
        <translation>Descargando paquete %1%...</translation>
    </message>
    <message>
        <source>升級提示：
1.升級時請勿斷電;
2.使用USB升級，升級時請勿拔出;
3.升級完成後，儀器會自動重啓;
4.預計耗時3分鍾;</source>
        <translation>Notas de actualización:
1. No apague el equipo durante la actualización;
2. Al actualizar por USB, no retire la memoria;
3. El instrumento se reinicia solo al terminar;
4. Tarda unos 3 minutos;</translation>
    </message>
    <message>
        <source>系統更新</source>
        <translation>Actualización del sistema</translation>
    </message>
    <message>
        <source>檢測到網絡升級包，是否進行升級？</source>
        <translation>Paquete de actualización en red. ¿Actualizar ahora?</translation>
    </message>
    <message>
        <source>未檢測到USB！</source>
        <translation>¡No se detectó memoria USB!</translation>
    </message>
    <message>
        <source>未檢測到升級包！</source>
        <translation>¡No se encontró paquete de actualización!</translation>
    </message>
    <message>
        <source>檢測到USB升級包，是否進行升級？</source>
        <translation>Paquete de actualización en USB. ¿Actualizar ahora?</translation>
    </message>
    <message>
        <source>複製壓縮文件</source>
        <translation>Copiando el paquete</translation>
    </message>
    <message>
        <source>USB異常拔出</source>
        <translation>Memoria USB retirada de forma inesperada</translation>
    </message>
    <message>
        <source>複製壓縮文件完成</source>
        <translation>Paquete copiado</translation>
    </message>
    <message>
        <source>正在下載升級包... 0%</source>
        <translation>Descargando paquete... 0%</translation>
    </message>
    <message>
        <source>儀器儲存空間不足，無法升級！</source>
        <translation>¡Espacio insuficiente en el instrumento para la actualización!</translation>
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
        <translation>Modo de amplificación</translation>
    </message>
    <message>
        <source>调试模式</source>
        <translation>Modo de depuración</translation>
    </message>
    <message>
        <source>串扰</source>
        <translation>Diafonía</translation>
    </message>
    <message>
        <source>计算中...</source>
        <translation>Calculando...</translation>
    </message>
    <message>
        <source>计算失败，扩增系数未改变！</source>
        <translation>Cálculo fallido; ¡coeficientes sin cambios!</translation>
    </message>
    <message>
        <source>部分扩增系数超出范围，未保存！</source>
        <translation>Algunos coeficientes fuera de rango; ¡no se guardaron!</translation>
    </message>
    <message>
        <source>是否初始化所有系数？</source>
        <translation>¿Restablecer todos los coeficientes?</translation>
    </message>
    <message>
        <source>录入系统中...</source>
        <translation>Guardando en el sistema...</translation>
    </message>
    <message>
        <source>串扰系数设置</source>
        <translation>Coeficientes de diafonía</translation>
    </message>
    <message>
        <source>FAM通道</source>
        <translation>Canal FAM</translation>
    </message>
    <message>
        <source>HEX通道</source>
        <translation>Canal HEX</translation>
    </message>
    <message>
        <source>扩增系数设置</source>
        <translation>Coeficientes de amplificación</translation>
    </message>
    <message>
        <source>模式选择</source>
        <translation>Modo</translation>
    </message>
    <message>
        <source>样本数据</source>
        <translation>Muestra</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Calcular</translation>
    </message>
    <message>
        <source>录入系统</source>
        <translation>Guardar en sistema</translation>
    </message>
    <message>
        <source>一键归1</source>
        <translation>Todo a 1</translation>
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
        <translation>Preguntas frecuentes

¿Cómo se conecta Tarvo con la PC?
    R: 1. En la pantalla &quot;Configuración de comunicación&quot;, busque redes Wi-Fi, elija la red en la lista desplegable,
    introduzca la contraseña y conecte; una vez conectado, el icono de Wi-Fi aparece a la derecha de la barra superior.
    2. Lea en la misma pantalla la dirección IP Wi-Fi del instrumento.
    3. En el programa de la PC elija conectar, introduzca esa dirección IP y conecte; la conexión está hecha cuando el
    indicador inferior se vuelve verde azulado.

¿Cómo se tratan las muestras?
    R: Sangre, ascitis, derrame pleural y otras muestras líquidas: diluya 200 μL en el tampón de conservación y luego
    ponga 200 μL de la dilución en el tubo LB para la lisis.
    Muestras de orina: ponga 200 μL directamente en el tubo LB.
    Muestras de hisopo: rompa la cabeza del hisopo dentro del tampón de conservación y agítelo para liberar el patógeno.

Si las muestras recolectadas no se analizan enseguida, ¿cómo deben conservarse? ¿Cuánto tiempo? ¿Cuánto les afecta quedar a temperatura ambiente?
    R: Analice las muestras lo antes posible después de recolectarlas.

¿Cuánto tiempo se puede conservar el ácido nucleico extraído?
    R: Realice la amplificación por PCR lo antes posible. Si no puede hacerse enseguida, dentro de 1 hora después de la
    extracción pase el ácido nucleico a un microtubo de centrífuga limpio y estéril, o déjelo en el cartucho de
    extracción, séllelo con la etiqueta de sellado incluida y consérvelo a 4 °C; haga el mismo día las pruebas adicionales.

¿Qué debo hacer si, terminada la extracción del ácido nucleico, el extractor se vuelve a poner en marcha por error?
    R: Dentro de los 3 minutos posteriores al reinicio, mantenga pulsado el botón RUN para forzar la parada, o deje que
    el extractor termine la segunda ejecución; ninguna de las dos formas afecta al resultado.

¿Se puede marcar la tapa de los tubos de reactivo de amplificación?
    R: No. Marque solo la pared lateral del tubo.

¿Qué ocurre si el tubo de reactivo liofilizado queda sin tapar durante la amplificación por PCR?
    R: Los tubos deben estar bien tapados durante la amplificación; un tubo abierto se evapora y el resultado no es válido.
    Después hay riesgo de contaminación con ácido nucleico: antes de la siguiente prueba, limpie y desinfecte el
    entorno de prueba, sobre todo el instrumento de PCR.

¿Puede Tarvo conectarse a varios instrumentos?
    R: El programa de la PC se conecta a un solo instrumento de PCR a la vez; con varios instrumentos, use varias
    computadoras o transfiera los datos con una memoria USB.

Procedimiento de prueba:
    R: 1. Pulse el botón OPEN para abrir la tapa y coloque las muestras en los pocillos.
    2. En la pantalla principal toque el botón de posición de un pocillo para abrir el editor de muestras, elija la
    especie (gato, perro o exótico) y luego la prueba.
    3. Repita el paso anterior para hasta 8 muestras.
    4. Pulse el botón de ejecución para iniciar la prueba.</translation>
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
        <translation>Preguntas frecuentes sobre Tarvo Real-time PCR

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
    4. Inicie la prueba con el botón de ejecución.</translation>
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
        <translation>Preguntas frecuentes sobre Tarvo Real-time PCR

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
    4. Inicie la prueba con el botón de ejecución.</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Preguntas frecuentes</translation>
    </message>
</context>
<context>
    <name>HttpFun</name>
    <message>
        <source>伺服器異常</source>
        <translation>Error del servidor</translation>
    </message>
    <message>
        <source>未知錯誤</source>
        <translation>Error desconocido</translation>
    </message>
    <message>
        <source>代理錯誤</source>
        <translation>Error de proxy</translation>
    </message>
    <message>
        <source>報文數據錯誤</source>
        <translation>Error en los datos del mensaje</translation>
    </message>
    <message>
        <source>協議錯誤</source>
        <translation>Error de protocolo</translation>
    </message>
    <message>
        <source>伺服器無法識別請求命令</source>
        <translation>El servidor no reconoció la solicitud</translation>
    </message>
    <message>
        <source>伺服器校驗數據長度失敗</source>
        <translation>El servidor rechazó la longitud de los datos</translation>
    </message>
    <message>
        <source>清除服務器數據失敗</source>
        <translation>No se pudieron borrar los datos del servidor</translation>
    </message>
    <message>
        <source>儀器解析json數據失敗</source>
        <translation>El instrumento no pudo leer los datos JSON</translation>
    </message>
    <message>
        <source>儀器接受到錯誤的返回結果</source>
        <translation>El instrumento recibió una respuesta de error</translation>
    </message>
    <message>
        <source>儀器校驗數據長度失敗</source>
        <translation>El instrumento rechazó la longitud de los datos</translation>
    </message>
    <message>
        <source>儀器請求伺服器超時</source>
        <translation>Tiempo de espera del servidor agotado</translation>
    </message>
    <message>
        <source>下載出錯，正在重試...</source>
        <translation>Error de descarga, reintentando...</translation>
    </message>
    <message>
        <source>校驗下載文件長度錯誤</source>
        <translation>Longitud del archivo descargado incorrecta</translation>
    </message>
    <message>
        <source>下載文件校驗md5錯誤</source>
        <translation>El archivo descargado no superó la comprobación MD5</translation>
    </message>
    <message>
        <source>不存在版本更新</source>
        <translation>No hay actualizaciones</translation>
    </message>
    <message>
        <source>伺服器沒有匹配到數據</source>
        <translation>No hay datos coincidentes en el servidor</translation>
    </message>
    <message>
        <source>數據庫沒有匹配到數據</source>
        <translation>No hay datos coincidentes en la base de datos</translation>
    </message>
    <message>
        <source>軟件是最新版本！</source>
        <translation>¡El software está actualizado!</translation>
    </message>
    <message>
        <source>網絡錯誤：</source>
        <translation>Error de red:</translation>
    </message>
    <message>
        <source>下載失敗：儀器最多保存%1條數據，已儲存%2條。</source>
        <translation>Descarga fallida: el instrumento guarda como máximo %1 registros (%2 guardados).</translation>
    </message>
    <message>
        <source>下載失敗：數據無法儲存，已儲存%1條。</source>
        <translation>Descarga fallida: no se pudieron guardar los datos (%1 guardados).</translation>
    </message>
    <message>
        <source>下載完成：%1條數據未儲存，已儲存%2條。</source>
        <translation>Descarga terminada: %1 registros no guardados (%2 guardados).</translation>
    </message>
</context>
<context>
    <name>ISNSetWidget</name>
    <message>
        <source>仪器序列号</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>    清空仪器数据</source>
        <translation>    Borrar equipo</translation>
    </message>
    <message>
        <source>清空服务器数据</source>
        <translation>Borrar servidor</translation>
    </message>
    <message>
        <source>温度传感器版本</source>
        <translation>Versión del sensor de temperatura</translation>
    </message>
    <message>
        <source>风扇版本</source>
        <translation>Versión del ventilador</translation>
    </message>
    <message>
        <source>检测项目</source>
        <translation>Pruebas</translation>
    </message>
    <message>
        <source>热盖传感器版本号</source>
        <translation>Versión del sensor de la tapa</translation>
    </message>
    <message>
        <source>版本号</source>
        <translation>Versión</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>宠物</source>
        <translation>Mascotas</translation>
    </message>
    <message>
        <source>异宠</source>
        <translation>Exóticos</translation>
    </message>
    <message>
        <source>大动物</source>
        <translation>Ganado</translation>
    </message>
    <message>
        <source>版本1</source>
        <translation>Versión 1</translation>
    </message>
    <message>
        <source>版本2</source>
        <translation>Versión 2</translation>
    </message>
    <message>
        <source>版本3</source>
        <translation>Versión 3</translation>
    </message>
    <message>
        <source>仪器序列号已经更改，是否保存？</source>
        <translation>Número de serie cambiado. ¿Guardar?</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>清除服务器数据成功</source>
        <translation>Datos del servidor borrados</translation>
    </message>
    <message>
        <source>是否要删除数据库</source>
        <translation>¿Eliminar la base de datos?</translation>
    </message>
    <message>
        <source>是否要删除服务器仪器数据</source>
        <translation>¿Eliminar los datos del instrumento en el servidor?</translation>
    </message>
    <message>
        <source>檢測項目至少選擇一個</source>
        <translation>Seleccione al menos un grupo de pruebas</translation>
    </message>
</context>
<context>
    <name>InstrumentSetup</name>
    <message>
        <source>刪除數據庫失敗！</source>
        <translation>¡No se pudo eliminar la base de datos!</translation>
    </message>
</context>
<context>
    <name>LedSetWidget</name>
    <message>
        <source>PCR光源调控系统</source>
        <translation>Control de fuente de luz PCR</translation>
    </message>
    <message>
        <source>光源</source>
        <translation>Fuente de luz</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Probar</translation>
    </message>
    <message>
        <source>数据个数不能小于31！</source>
        <translation>¡Se necesitan al menos 31 valores!</translation>
    </message>
    <message>
        <source>停止测试</source>
        <translation>Detener prueba</translation>
    </message>
    <message>
        <source>数据个数</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>扩增曲线系数</source>
        <translation>Coef. de curva</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>蓝全亮</source>
        <translation>Todo azul</translation>
    </message>
    <message>
        <source>绿全亮</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>全灭</source>
        <translation>Apagar</translation>
    </message>
    <message>
        <source>孔位:</source>
        <translation>Pocillo:</translation>
    </message>
    <message>
        <source>通道:</source>
        <translation>Canal:</translation>
    </message>
    <message>
        <source>电流强度:</source>
        <translation>Corriente:</translation>
    </message>
    <message>
        <source>儀器螢光讀取異常!!!</source>
        <translation>¡¡¡Fallo en la lectura de fluorescencia!!!</translation>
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
        <translation>Prueba de ventilador</translation>
    </message>
    <message>
        <source>占空比</source>
        <translation>Ciclo útil</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Ejecutar</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>散热器温度</source>
        <translation>Temp. del disipador</translation>
    </message>
    <message>
        <source>指示灯测试</source>
        <translation>Prueba de indicadores</translation>
    </message>
    <message>
        <source>灯光颜色</source>
        <translation>Color de luz</translation>
    </message>
    <message>
        <source>开灯</source>
        <translation>Encender</translation>
    </message>
    <message>
        <source>关灯</source>
        <translation>Apagar</translation>
    </message>
    <message>
        <source>老化测试程序</source>
        <translation>Programa de envejecimiento</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>导出数据到USB</source>
        <translation>Exportar datos a USB</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>删除数据</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>¡Fallo al exportar los datos!</translation>
    </message>
    <message>
        <source>确定删除数据?</source>
        <translation>¿Borrar los datos?</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>正常程式</source>
        <translation>Programa normal</translation>
    </message>
    <message>
        <source>老化程式</source>
        <translation>Programa de envejecimiento</translation>
    </message>
    <message>
        <source>45個循環</source>
        <translation>45 ciclos</translation>
    </message>
    <message>
        <source>刪除數據庫失敗！</source>
        <translation>¡No se pudo eliminar la base de datos!</translation>
    </message>
</context>
<context>
    <name>LogOpt</name>
    <message>
        <source>序号</source>
        <translation>N.º</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Fecha y hora</translation>
    </message>
    <message>
        <source>概要信息</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>详细信息</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>未检测到U盘!</source>
        <translation>¡No se detectó memoria USB!</translation>
    </message>
    <message>
        <source>保存数据失败!</source>
        <translation>¡Fallo al guardar los datos!</translation>
    </message>
    <message>
        <source>U盘剩余空间不足!</source>
        <translation>¡Espacio insuficiente en la memoria USB!</translation>
    </message>
    <message>
        <source>导出成功!</source>
        <translation>¡Exportación completa!</translation>
    </message>
    <message>
        <source>导出失败!</source>
        <translation>¡Fallo al exportar!</translation>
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
Medir</translation>
    </message>
    <message>
        <source>
数据</source>
        <translation>
Datos</translation>
    </message>
    <message>
        <source>
设置</source>
        <translation>
Ajustes</translation>
    </message>
    <message>
        <source>质控</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>主菜单</source>
        <translation>Menú principal</translation>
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
        <translation>Menú principal</translation>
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
        <translation>Contraseña de base de datos errónea o base dañada; ¡se guardó una copia del archivo original!</translation>
    </message>
    <message>
        <source>非法帧类型!</source>
        <translation>¡Tipo de trama no válido!</translation>
    </message>
    <message>
        <source>非本单元指令!</source>
        <translation>¡Comando no destinado a esta unidad!</translation>
    </message>
    <message>
        <source>非法命令标识!</source>
        <translation>¡Identificador de comando no válido!</translation>
    </message>
    <message>
        <source>参数高位错误!</source>
        <translation>¡Error en el byte alto del parámetro!</translation>
    </message>
    <message>
        <source>指令长度错误!</source>
        <translation>¡Error de longitud de comando!</translation>
    </message>
    <message>
        <source>样本位错误!</source>
        <translation>¡Error de posición de muestra!</translation>
    </message>
    <message>
        <source>其它错误!</source>
        <translation>¡Otro error!</translation>
    </message>
    <message>
        <source>伺服器存在軟件更新，請及時更新！</source>
        <translation>Hay una actualización de software en el servidor. ¡Actualice pronto!</translation>
    </message>
    <message>
        <source>是否退出程序並關機？</source>
        <translation>¿Salir del programa y apagar?</translation>
    </message>
    <message>
        <source>數據庫讀取失敗，原文件保留不動，儀器重啓時將再次讀取！</source>
        <translation>No se pudo leer la base de datos. El archivo se conservó tal cual; ¡el instrumento lo leerá de nuevo en el próximo arranque!</translation>
    </message>
</context>
<context>
    <name>MaintenanceWidget</name>
    <message>
        <source>光源测试</source>
        <translation>Prueba de fuente de luz</translation>
    </message>
    <message>
        <source>仪器序列号</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>温控系统参数配置</source>
        <translation>Control de temperatura</translation>
    </message>
    <message>
        <source>风扇与指示灯</source>
        <translation>Ventilador e indicadores</translation>
    </message>
    <message>
        <source>串扰系数校正</source>
        <translation>Calibración de diafonía</translation>
    </message>
    <message>
        <source>其它测试</source>
        <translation>Otras pruebas</translation>
    </message>
    <message>
        <source>制冷片性能检查</source>
        <translation>Prueba del Peltier</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Depuración</translation>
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
        <translation>      Iniciar</translation>
    </message>
    <message>
        <source>      歷史記錄</source>
        <translation>      Historial</translation>
    </message>
    <message>
        <source>℃</source>
        <translation>℃</translation>
    </message>
    <message>
        <source>熱蓋溫度15℃</source>
        <translation>Tapa 15℃</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>查看結果</source>
        <translation>Resultados</translation>
    </message>
    <message>
        <source>實驗</source>
        <translation>Ensayo</translation>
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
        <translation>Detener</translation>
    </message>
    <message>
        <source>室溫過低！</source>
        <translation>¡Temperatura ambiente demasiado baja!</translation>
    </message>
    <message>
        <source>制冷片傳感器異常！</source>
        <translation>¡Fallo del sensor del Peltier!</translation>
    </message>
    <message>
        <source>制冷片超溫！</source>
        <translation>¡Peltier sobrecalentado!</translation>
    </message>
    <message>
        <source>熱蓋傳感器異常！</source>
        <translation>¡Fallo del sensor de la tapa!</translation>
    </message>
    <message>
        <source>熱蓋超溫！</source>
        <translation>¡Tapa sobrecalentada!</translation>
    </message>
    <message>
        <source>儀器製冷片升溫異常!!!</source>
        <translation>¡¡¡Fallo al calentar el Peltier!!!</translation>
    </message>
    <message>
        <source>儀器製冷片降溫異常!!!</source>
        <translation>¡¡¡Fallo al enfriar el Peltier!!!</translation>
    </message>
    <message>
        <source>儀器熱蓋升溫異常!!!</source>
        <translation>¡¡¡Fallo al calentar la tapa!!!</translation>
    </message>
    <message>
        <source>儀器熱蓋降溫異常!!!</source>
        <translation>¡¡¡Fallo al enfriar la tapa!!!</translation>
    </message>
    <message>
        <source>background-image: url(:/back_unChecked);</source>
        <translation>background-image: url(:/back_unChecked);</translation>
    </message>
    <message>
        <source>是否停止實驗？ 若停止，試劑將作廢！</source>
        <translation>¿Detener el ensayo? ¡Si se detiene, los reactivos se pierden!</translation>
    </message>
    <message>
        <source>實驗完成！</source>
        <translation>¡Ensayo terminado!</translation>
    </message>
    <message>
        <source>部分結果儲存失敗！</source>
        <translation>¡No se pudieron guardar algunos resultados!</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>陰性</source>
        <translation>Negativo</translation>
    </message>
    <message>
        <source>陽性</source>
        <translation>Positivo</translation>
    </message>
    <message>
        <source>儀器光源異常!!!</source>
        <translation>¡¡¡Fallo de la fuente de luz!!!</translation>
    </message>
    <message>
        <source>儀器螢光讀取異常!!!</source>
        <translation>¡¡¡Fallo en la lectura de fluorescencia!!!</translation>
    </message>
    <message>
        <source>上一次實驗正在停止，請稍候...</source>
        <translation>El ensayo anterior se está deteniendo, espere...</translation>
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
        <translation>Aviso</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Sí</translation>
    </message>
</context>
<context>
    <name>NetAddrEditDlg</name>
    <message>
        <source>保存</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>保存失敗！</source>
        <translation>¡Error al guardar!</translation>
    </message>
    <message>
        <source>保存成功！</source>
        <translation>¡Guardado!</translation>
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
        <translation>Archivo %1 enviado</translation>
    </message>
</context>
<context>
    <name>OtherTest</name>
    <message>
        <source>屏幕三色测试</source>
        <translation>Prueba de colores de pantalla</translation>
    </message>
    <message>
        <source>屏幕按键测试</source>
        <translation>Prueba táctil de pantalla</translation>
    </message>
    <message>
        <source>其它测试</source>
        <translation>Otras pruebas</translation>
    </message>
</context>
<context>
    <name>PasswordWidget</name>
    <message>
        <source>密碼輸入</source>
        <translation>Introducir contraseña</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>維護</source>
        <translation>Mantenimiento</translation>
    </message>
    <message>
        <source>密碼不能爲空！</source>
        <translation>¡La contraseña no puede estar vacía!</translation>
    </message>
    <message>
        <source>密碼錯誤！</source>
        <translation>¡Contraseña incorrecta!</translation>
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
        <translation>Título:</translation>
    </message>
    <message>
        <source>列印設備:</source>
        <translation>Impresora:</translation>
    </message>
    <message>
        <source>列印方式:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>列印</source>
        <translation>Impresión</translation>
    </message>
    <message>
        <source>列印設置已修改，是否保存？</source>
        <translation>Ajustes de impresión cambiados. ¿Guardar?</translation>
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
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>檢驗報告單</source>
        <translation>Informe de resultados</translation>
    </message>
    <message>
        <source>系统配置只读文件损坏，请联系厂家！</source>
        <translation>El archivo de configuración del sistema de solo lectura está dañado. ¡Contacte con el fabricante!</translation>
    </message>
</context>
<context>
    <name>QSQLiteResult</name>
    <message>
        <source>Unable to fetch row</source>
        <translation>No se puede leer la fila</translation>
    </message>
    <message>
        <source>No query</source>
        <translation>Sin consulta</translation>
    </message>
    <message>
        <source>Unable to execute statement</source>
        <translation>No se puede ejecutar la sentencia</translation>
    </message>
    <message>
        <source>Unable to execute multiple statements at a time</source>
        <translation>No se pueden ejecutar varias sentencias a la vez</translation>
    </message>
    <message>
        <source>Unable to reset statement</source>
        <translation>No se puede restablecer la sentencia</translation>
    </message>
    <message>
        <source>Parameter count mismatch</source>
        <translation>Número de parámetros incorrecto</translation>
    </message>
    <message>
        <source>Unable to bind parameters</source>
        <translation>No se pueden vincular los parámetros</translation>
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
        <translation>Ajustes del informe</translation>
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
        <translation>Pág./total</translation>
    </message>
    <message>
        <source>0/0</source>
        <translation>0/0</translation>
    </message>
    <message>
        <source>      查詢</source>
        <translation>      Consultar</translation>
    </message>
    <message>
        <source>      導出數據</source>
        <translation>      Exportar</translation>
    </message>
    <message>
        <source>     擴增曲線</source>
        <translation>     Curvas</translation>
    </message>
    <message>
        <source>报告</source>
        <translation>Informe</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>上傳實驗數據</source>
        <translation>Subir datos de ensayos</translation>
    </message>
    <message>
        <source>实验数/总数</source>
        <translation>Ensayos/total</translation>
    </message>
    <message>
        <source>記錄</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>樣本ID</source>
        <translation>ID de muestra</translation>
    </message>
    <message>
        <source>檢測品項</source>
        <translation>Prueba</translation>
    </message>
    <message>
        <source>Ct值</source>
        <translation>Ct</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>日期/時間</source>
        <translation>Fecha/hora</translation>
    </message>
    <message>
        <source>陽性</source>
        <translation>Positivo</translation>
    </message>
    <message>
        <source>陰性</source>
        <translation>Negativo</translation>
    </message>
    <message>
        <source>弱陽</source>
        <translation>Positivo débil</translation>
    </message>
    <message>
        <source>強陽</source>
        <translation>Positivo fuerte</translation>
    </message>
    <message>
        <source>臨界</source>
        <translation>Dudoso</translation>
    </message>
    <message>
        <source>      取消查詢</source>
        <translation>      Anular consulta</translation>
    </message>
    <message>
        <source>未檢測到USB!</source>
        <translation>¡No se detectó memoria USB!</translation>
    </message>
    <message>
        <source>是否進行數據導出？</source>
        <translation>¿Exportar datos?</translation>
    </message>
    <message>
        <source>正在導出數據中...</source>
        <translation>Exportando datos...</translation>
    </message>
    <message>
        <source>數據導出完成！</source>
        <translation>¡Exportación de datos completa!</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>¡Fallo al exportar los datos!</translation>
    </message>
    <message>
        <source>是否刪除?</source>
        <translation>¿Eliminar?</translation>
    </message>
    <message>
        <source>是否上傳最近三個實驗數據到雲端？</source>
        <translation>¿Subir los tres últimos ensayos a la nube?</translation>
    </message>
    <message>
        <source>上傳中</source>
        <translation>Subiendo</translation>
    </message>
    <message>
        <source>上傳成功</source>
        <translation>Subida completa</translation>
    </message>
    <message>
        <source>刪除失敗！</source>
        <translation>¡No se pudo eliminar!</translation>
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
        <translation>ID de muestra:</translation>
    </message>
    <message>
        <source>儲存</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>清除資料</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>      貓</source>
        <translation>      Gato</translation>
    </message>
    <message>
        <source>      犬</source>
        <translation>      Perro</translation>
    </message>
    <message>
        <source>      大動物</source>
        <translation>      Ganado</translation>
    </message>
    <message>
        <source>      異寵</source>
        <translation>      Exótico</translation>
    </message>
    <message>
        <source>貓呼吸道五項</source>
        <translation>Panel respiratorio felino (5)</translation>
    </message>
    <message>
        <source>貓冠狀病毒</source>
        <translation>Coronavirus felino</translation>
    </message>
    <message>
        <source>貓卡里西病毒</source>
        <translation>Calicivirus felino</translation>
    </message>
    <message>
        <source>貓卡里西病毒/貓皰疹病毒</source>
        <translation>Calicivirus/herpesvirus felino</translation>
    </message>
    <message>
        <source>貓呼吸道四項</source>
        <translation>Panel respiratorio felino (4)</translation>
    </message>
    <message>
        <source>貓小病毒</source>
        <translation>Parvovirus felino</translation>
    </message>
    <message>
        <source>貓皰疹病毒</source>
        <translation>Herpesvirus felino</translation>
    </message>
    <message>
        <source>貓披衣菌/貓呼吸道黴漿菌</source>
        <translation>Chlamydia/Mycoplasma felino</translation>
    </message>
    <message>
        <source>貓消化道四項</source>
        <translation>Panel digestivo felino (4)</translation>
    </message>
    <message>
        <source>弓蟲</source>
        <translation>Toxoplasma</translation>
    </message>
    <message>
        <source>貓呼吸道黴漿菌</source>
        <translation>Mycoplasma respiratorio felino</translation>
    </message>
    <message>
        <source>貓小病毒/貓冠狀病毒</source>
        <translation>Parvovirus/coronavirus felino</translation>
    </message>
    <message>
        <source>人寵共通六項</source>
        <translation>Panel de zoonosis (6)</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲</source>
        <translation>Giardia</translation>
    </message>
    <message>
        <source>貓披衣菌</source>
        <translation>Chlamydia felina</translation>
    </message>
    <message>
        <source>梨形鞭毛蟲/毛滴蟲</source>
        <translation>Giardia/Trichomonas</translation>
    </message>
    <message>
        <source>貓口炎四項</source>
        <translation>Panel de estomatitis felina (4)</translation>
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
        <translation>Panel de anemia felina (4)</translation>
    </message>
    <message>
        <source>貓免疫不全病毒</source>
        <translation>Inmunodeficiencia felina (FIV)</translation>
    </message>
    <message>
        <source>貓白血病病毒</source>
        <translation>Virus de la leucemia felina</translation>
    </message>
    <message>
        <source>貓抓熱/弓蟲</source>
        <translation>Bartonella/Toxoplasma</translation>
    </message>
    <message>
        <source>貓貧血六項</source>
        <translation>Panel de anemia felina (6)</translation>
    </message>
    <message>
        <source>萊姆病</source>
        <translation>Enfermedad de Lyme</translation>
    </message>
    <message>
        <source>心絲蟲</source>
        <translation>Dirofilaria</translation>
    </message>
    <message>
        <source>鉤端螺旋體/弓蟲</source>
        <translation>Leptospira/Toxoplasma</translation>
    </message>
    <message>
        <source>貓免疫不全病毒
貓白血病病毒</source>
        <translation>Inmunodeficiencia felina
Leucemia felina</translation>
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
        <translation>Virus de la rabia</translation>
    </message>
    <message>
        <source>貓血液黴漿菌</source>
        <translation>Hemoplasma felino</translation>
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
        <translation>Bartonella/Hemoplasma </translation>
    </message>
    <message>
        <source>貓血液黴漿菌不分型</source>
        <translation>Hemoplasma felino (sin tipo)</translation>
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
        <translation>Panel digestivo canino (4)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒</source>
        <translation>Virus del moquillo canino</translation>
    </message>
    <message>
        <source>犬小病毒</source>
        <translation>Parvovirus canino</translation>
    </message>
    <message>
        <source>犬焦蟲/吉布森焦蟲</source>
        <translation>Babesia canis/Babesia gibsoni</translation>
    </message>
    <message>
        <source>犬血液寄生蟲四項</source>
        <translation>Hemoparásitos caninos (4)</translation>
    </message>
    <message>
        <source>犬副流感病毒</source>
        <translation>Parainfluenza canina</translation>
    </message>
    <message>
        <source>犬冠狀病毒</source>
        <translation>Coronavirus canino</translation>
    </message>
    <message>
        <source>犬小病毒/犬冠狀病毒</source>
        <translation>Parvovirus/coronavirus canino</translation>
    </message>
    <message>
        <source>犬貧血六項</source>
        <translation>Panel de anemia canina (6)</translation>
    </message>
    <message>
        <source>焦蟲不分型</source>
        <translation>Babesia (sin tipificar)</translation>
    </message>
    <message>
        <source>犬毛滴蟲</source>
        <translation>Trichomonas canino</translation>
    </message>
    <message>
        <source>犬呼吸道四項</source>
        <translation>Panel respiratorio canino (4)</translation>
    </message>
    <message>
        <source>艾利希體</source>
        <translation>Ehrlichia</translation>
    </message>
    <message>
        <source>犬腺病毒Ⅱ型</source>
        <translation>Adenovirus canino 2</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌</source>
        <translation>Mycoplasma resp. canino</translation>
    </message>
    <message>
        <source>壁蝨套組</source>
        <translation>Panel de garrapatas</translation>
    </message>
    <message>
        <source>犬腺病毒Ⅰ型</source>
        <translation>Adenovirus canino 1</translation>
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
        <translation>Virus SFTS</translation>
    </message>
    <message>
        <source>犬流感病毒</source>
        <translation>Virus de la influenza canina</translation>
    </message>
    <message>
        <source>犬呼吸道冠狀病毒</source>
        <translation>Coronavirus resp. canino</translation>
    </message>
    <message>
        <source>犬疱疹病毒1型</source>
        <translation>Herpesvirus canino 1</translation>
    </message>
    <message>
        <source>犬肺炎病毒</source>
        <translation>Pneumovirus canino</translation>
    </message>
    <message>
        <source>犬呼吸道病原六項</source>
        <translation>Panel respiratorio canino (6)</translation>
    </message>
    <message>
        <source>犬瘟熱病毒
犬副流感病毒</source>
        <translation>Moquillo canino
Parainfluenza canina</translation>
    </message>
    <message>
        <source>犬呼吸道黴漿菌
犬流感病毒</source>
        <translation>Mycoplasma resp. canino
Influenza canina</translation>
    </message>
    <message>
        <source>犬皰疹病毒1型</source>
        <translation>Herpesvirus canino 1</translation>
    </message>
    <message>
        <source>犬輪狀病毒</source>
        <translation>Rotavirus canino</translation>
    </message>
    <message>
        <source>犬披衣菌/犬呼吸道黴漿菌</source>
        <translation>Chlamydia/Mycoplasma canino</translation>
    </message>
    <message>
        <source>犬披衣菌</source>
        <translation>Chlamydia canina</translation>
    </message>
    <message>
        <source>非洲豬瘟病毒</source>
        <translation>Peste porcina africana</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gB基因)</source>
        <translation>Pseudorrabia (gen gB)</translation>
    </message>
    <message>
        <source>豬僞狂犬病毒(gE基因)</source>
        <translation>Pseudorrabia (gen gE)</translation>
    </message>
    <message>
        <source>豬圓環病毒2型</source>
        <translation>Circovirus porcino 2</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸綜合徵(通用型)</source>
        <translation>Virus del PRRS (universal)</translation>
    </message>
    <message>
        <source>豬繁殖與呼吸綜合徵(變異株)</source>
        <translation>Virus del PRRS (variante)</translation>
    </message>
    <message>
        <source>豬瘟病毒(通用型)</source>
        <translation>Peste porcina clásica (univ.)</translation>
    </message>
    <message>
        <source>口蹄疫病毒(通用型)</source>
        <translation>Fiebre aftosa (universal)</translation>
    </message>
    <message>
        <source>豬流行性腹瀉病毒(通用型)</source>
        <translation>Virus PED (universal)</translation>
    </message>
    <message>
        <source>豬鏈球菌2型</source>
        <translation>Streptococcus suis tipo 2</translation>
    </message>
    <message>
        <source>豬傳染性胃腸炎病毒</source>
        <translation>Gastroenteritis transmisible</translation>
    </message>
    <message>
        <source>乙型腦炎病毒(通用型)</source>
        <translation>Encefalitis japonesa (univ.)</translation>
    </message>
    <message>
        <source>豬小病毒</source>
        <translation>Parvovirus porcino</translation>
    </message>
    <message>
        <source>豬Delta冠狀病毒</source>
        <translation>Deltacoronavirus porcino</translation>
    </message>
    <message>
        <source>副豬嗜血桿菌</source>
        <translation>Glaesserella parasuis</translation>
    </message>
    <message>
        <source>小反芻獸疫病毒</source>
        <translation>Peste de pequeños rumiantes</translation>
    </message>
    <message>
        <source>牛結節性皮膚病病毒</source>
        <translation>Dermatosis nodular contagiosa</translation>
    </message>
    <message>
        <source>絲狀支原體絲狀亞種SC型</source>
        <translation>M. mycoides mycoides SC</translation>
    </message>
    <message>
        <source>鸚鵡博爾納病毒</source>
        <translation>Bornavirus aviar</translation>
    </message>
    <message>
        <source>鸚鵡啄羽症病毒</source>
        <translation>Enf. del pico y las plumas</translation>
    </message>
    <message>
        <source>法蘭西斯掉羽症</source>
        <translation>Muda francesa</translation>
    </message>
    <message>
        <source>鸚鵡熱披衣菌</source>
        <translation>Chlamydia psittaci</translation>
    </message>
    <message>
        <source>鸚鵡皰疹病毒</source>
        <translation>Herpesvirus de psitácidas</translation>
    </message>
    <message>
        <source>鴿副黏液病毒</source>
        <translation>Paramixovirus de la paloma</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅰ型</source>
        <translation>Adenovirus de la paloma 1</translation>
    </message>
    <message>
        <source>鳥毛滴蟲</source>
        <translation>Trichomonas gallinae</translation>
    </message>
    <message>
        <source>鴿圓環病毒</source>
        <translation>Circovirus de la paloma</translation>
    </message>
    <message>
        <source>龜黴漿菌</source>
        <translation>Mycoplasma de tortugas</translation>
    </message>
    <message>
        <source>鴿腺病毒Ⅱ型</source>
        <translation>Adenovirus de la paloma 2</translation>
    </message>
    <message>
        <source>海龜疱疹病毒</source>
        <translation>Herpesvirus de tortuga marina</translation>
    </message>
    <message>
        <source>副黏病毒/黃病毒</source>
        <translation>Paramixovirus/Flavivirus</translation>
    </message>
    <message>
        <source>兔腦孢子蟲</source>
        <translation>Encephalitozoon cuniculi</translation>
    </message>
    <message>
        <source>兔病毒性出血症</source>
        <translation>Enf. hemorrágica del conejo</translation>
    </message>
    <message>
        <source>貂腸炎病毒</source>
        <translation>Enteritis del visón</translation>
    </message>
    <message>
        <source>貂瘟熱病毒</source>
        <translation>Virus del moquillo del visón</translation>
    </message>
    <message>
        <source>鳥類雙病毒</source>
        <translation>Panel aviar de dos virus</translation>
    </message>
    <message>
        <source>貂阿留申病病毒</source>
        <translation>Enfermedad aleutiana</translation>
    </message>
    <message>
        <source>蛇副黏病毒</source>
        <translation>Paramixovirus de serpientes</translation>
    </message>
    <message>
        <source>禽胃酵母</source>
        <translation>Levadura gástrica aviar</translation>
    </message>
    <message>
        <source>錦鯉疱疹病毒</source>
        <translation>Herpesvirus de la carpa koi</translation>
    </message>
    <message>
        <source>蜥蜴隱孢子蟲</source>
        <translation>Cryptosporidium de lagartos</translation>
    </message>
    <message>
        <source>蛇隱孢子蟲
蜥蜴隱孢子蟲</source>
        <translation>Cryptosporidium serpientes
Cryptosporidium lagartos</translation>
    </message>
    <message>
        <source>陸龜疱疹病毒</source>
        <translation>Herpesvirus de tortuga</translation>
    </message>
    <message>
        <source>蛇巢状病毒</source>
        <translation>Nidovirus de serpientes</translation>
    </message>
    <message>
        <source>兔梅毒</source>
        <translation>Sífilis del conejo</translation>
    </message>
    <message>
        <source>該孔位不能使用呼吸道四項！</source>
        <translation>¡Este pocillo no admite el panel respiratorio (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用呼吸道五項！</source>
        <translation>¡Este pocillo no admite el panel respiratorio (5)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓艾滋/白血/傳腹項目！</source>
        <translation>¡Este pocillo no admite el panel FIV/FeLV/FCoV!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓消化道四項！</source>
        <translation>¡Este pocillo no admite el panel digestivo felino (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用人寵共通六項！</source>
        <translation>¡Este pocillo no admite el panel de zoonosis (6)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬貧血六項！</source>
        <translation>¡Este pocillo no admite el panel de anemia canina (6)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬血液寄生蟲四項！</source>
        <translation>¡Este pocillo no admite hemoparásitos caninos (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬消化道四項！</source>
        <translation>¡Este pocillo no admite el panel digestivo canino (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬呼吸道四項！</source>
        <translation>¡Este pocillo no admite el panel respiratorio canino (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓口炎四項！</source>
        <translation>¡Este pocillo no admite el panel de estomatitis felina (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓貧血四項！</source>
        <translation>¡Este pocillo no admite el panel de anemia felina (4)!</translation>
    </message>
    <message>
        <source>該孔位不能使用壁蝨套組！</source>
        <translation>¡Este pocillo no admite el panel de garrapatas!</translation>
    </message>
    <message>
        <source>該孔位不能使用犬呼吸道病原六項！</source>
        <translation>¡Este pocillo no admite el panel respiratorio canino (6)!</translation>
    </message>
    <message>
        <source>該孔位不能使用貓貧血六項！</source>
        <translation>¡Este pocillo no admite el panel de anemia felina (6)!</translation>
    </message>
    <message>
        <source>樣本名不能爲空！</source>
        <translation>¡El nombre de muestra no puede estar vacío!</translation>
    </message>
    <message>
        <source>樣本名不能全是空格！</source>
        <translation>¡El nombre de muestra no puede ser solo espacios!</translation>
    </message>
    <message>
        <source>是否保存更改?</source>
        <translation>¿Guardar los cambios?</translation>
    </message>
    <message>
        <source>是否清除數據並退出?</source>
        <translation>¿Borrar los datos y salir?</translation>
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
        <translation>ID de muestra</translation>
    </message>
    <message>
        <source>病人ID</source>
        <translation>ID del paciente</translation>
    </message>
    <message>
        <source>测量起止日期</source>
        <translation>Fechas</translation>
    </message>
    <message>
        <source>--</source>
        <translation>--</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>起止日期输入错误，请重新输入!</source>
        <translation>¡Rango de fechas no válido, introdúzcalo de nuevo!</translation>
    </message>
    <message>
        <source>未查询到满足条件的数据!</source>
        <translation>¡Ningún dato coincide con la consulta!</translation>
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
        <translation>Muestra y hora</translation>
    </message>
    <message>
        <source>樣本ID</source>
        <translation>ID de muestra</translation>
    </message>
    <message>
        <source>測量開始日期</source>
        <translation>Fecha inicial</translation>
    </message>
    <message>
        <source>選擇</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>測量結束日期</source>
        <translation>Fecha final</translation>
    </message>
    <message>
        <source>樣本</source>
        <translation>Muestra</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>查詢</source>
        <translation>Consultar</translation>
    </message>
    <message>
        <source>日期编辑</source>
        <translation>Editar fecha</translation>
    </message>
    <message>
        <source>起止日期輸入錯誤，請重新輸入!</source>
        <translation>¡Rango de fechas no válido, introdúzcalo de nuevo!</translation>
    </message>
    <message>
        <source>樣本ID輸入錯誤，請重新輸入!</source>
        <translation>¡ID de muestra no válido, introdúzcalo de nuevo!</translation>
    </message>
    <message>
        <source>未查詢到滿足條件的數據!</source>
        <translation>¡Ningún dato coincide con la consulta!</translation>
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
        <translation>    Prueba                  Ct               Resultado</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>样本名</source>
        <translation>Nombre de muestra</translation>
    </message>
    <message>
        <source>检测项</source>
        <translation>Prueba</translation>
    </message>
    <message>
        <source>Ct值</source>
        <translation>Ct</translation>
    </message>
    <message>
        <source>结果判断</source>
        <translation>Interpretación</translation>
    </message>
    <message>
        <source>sample ID</source>
        <translation>ID de muestra</translation>
    </message>
    <message>
        <source>Test item</source>
        <translation>Prueba</translation>
    </message>
    <message>
        <source>Ct Value</source>
        <translation>Valor Ct</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>临床表现:</source>
        <translation>Signos clínicos:</translation>
    </message>
    <message>
        <source>呕吐拉稀</source>
        <translation>Vómitos, diarrea</translation>
    </message>
    <message>
        <source>Clinical symptom</source>
        <translation>Síntomas clínicos</translation>
    </message>
    <message>
        <source>检测项目:</source>
        <translation>Prueba:</translation>
    </message>
    <message>
        <source>样本类型:</source>
        <translation>Tipo de muestra:</translation>
    </message>
    <message>
        <source>Sample type</source>
        <translation>Tipo de muestra</translation>
    </message>
    <message>
        <source>貓细小病毒</source>
        <translation>Parvovirus felino</translation>
    </message>
    <message>
        <source>粪便拭纸</source>
        <translation>Hisopo fecal</translation>
    </message>
    <message>
        <source>扩增曲线:</source>
        <translation>Curva de amplificación:</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>Curva</translation>
    </message>
    <message>
        <source>结果:</source>
        <translation>Resultado:</translation>
    </message>
    <message>
        <source>结果判定说明:
当Ct&lt;35时，结果判定为阳性;
当Ct&gt;=35或无Ct值时，结果判定为阴性;</source>
        <translation>Interpretación:
Ct&lt;35: resultado positivo;
Ct&gt;=35 o sin Ct: resultado negativo;</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Resultados</translation>
    </message>
    <message>
        <source>Ct值：11.92
阳性</source>
        <translation>Ct: 11.92
Positivo</translation>
    </message>
    <message>
        <source>结果说明:
1.阳性结果：样本中检测到相关病原体核酸;
2.阴性结果：样本中无相关病原体核酸或超出了检测方法的下限;
3.检测结果不直接做为临床确诊或排除病例的依据，仅供医生参考辅助诊断。</source>
        <translation>Notas:
1. Positivo: se detectó ácido nucleico del patógeno en la muestra;
2. Negativo: no hay ácido nucleico del patógeno en la muestra, o está por debajo del límite de detección;
3. El resultado no es por sí solo un diagnóstico ni una exclusión clínica; ayuda al diagnóstico del veterinario.</translation>
    </message>
    <message>
        <source>医院：</source>
        <translation>Hospital:</translation>
    </message>
    <message>
        <source>报告时间：</source>
        <translation>Hora del informe:</translation>
    </message>
    <message>
        <source>Hospital</source>
        <translation>Hospital</translation>
    </message>
    <message>
        <source>Report Date</source>
        <translation>Fecha del informe</translation>
    </message>
    <message>
        <source>检验员：</source>
        <translation>Analista:</translation>
    </message>
    <message>
        <source>主治医生：</source>
        <translation>Veterinario:</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Analista</translation>
    </message>
    <message>
        <source>Doctor</source>
        <translation>Médico</translation>
    </message>
    <message>
        <source>XX宠物医院</source>
        <translation>Hospital Veterinario XX</translation>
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
        <translation>Declaración:</translation>
    </message>
    <message>
        <source>该检测报告仅对本次样本负责，结果仅供临床参考。如对检测结果有疑问，请于收到报告后7个工作日与本院联系。</source>
        <translation>Este informe se refiere solo a esta muestra; los resultados son solo de referencia clínica. Si tiene dudas sobre los resultados, contacte con nosotros dentro de los 7 días hábiles siguientes a la recepción del informe.</translation>
    </message>
    <message>
        <source>Notice：</source>
        <translation>Aviso:</translation>
    </message>
    <message>
        <source>This report is only responsible for the sample and for clinical reference only. If you have any doubt in the results, 
 please contact with us within 7 working days after the report received.</source>
        <translation>Este informe se refiere solo a la muestra analizada y sirve solo de referencia clínica. Si tiene dudas sobre los resultados, 
 contacte con nosotros dentro de los 7 días hábiles siguientes a la recepción del informe.</translation>
    </message>
    <message>
        <source>医院地址：</source>
        <translation>Dirección:</translation>
    </message>
    <message>
        <source>联系电话：</source>
        <translation>Teléfono:</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>XX市XX区XX路XX号</source>
        <translation>Calle XX n.º XX, Distrito XX, Ciudad XX</translation>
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
        <translation>Negativo</translation>
    </message>
    <message>
        <source>阳性</source>
        <translation>Positivo</translation>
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
        <translation>Datos brutos</translation>
    </message>
    <message>
        <source>陰性</source>
        <translation>Negativo</translation>
    </message>
    <message>
        <source>陽性</source>
        <translation>Positivo</translation>
    </message>
    <message>
        <source>樣本ID</source>
        <translation>Muestra</translation>
    </message>
    <message>
        <source>品類</source>
        <translation>Prueba</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Resultado</translation>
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
        <translation>¡Error al guardar!</translation>
    </message>
    <message>
        <source>参数超出范围！</source>
        <translation>¡Parámetro fuera de rango!</translation>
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
        <translation>Información</translation>
    </message>
    <message>
        <source>日期時間</source>
        <translation>Fecha y hora</translation>
    </message>
    <message>
        <source>系統設定</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>數據管理</source>
        <translation>Gestión de datos</translation>
    </message>
    <message>
        <source>通訊設定</source>
        <translation>Comunicación</translation>
    </message>
    <message>
        <source>儀器維護</source>
        <translation>Servicio</translation>
    </message>
    <message>
        <source>廠商維護</source>
        <translation>Fábrica</translation>
    </message>
    <message>
        <source>常見問題</source>
        <translation>Preguntas frecuentes</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Ajustes</translation>
    </message>
</context>
<context>
    <name>ShutdownWidget</name>
    <message>
        <source>請關閉電源!</source>
        <translation>¡Apague el interruptor de alimentación!</translation>
    </message>
    <message>
        <source>关机</source>
        <translation>Apagar</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>数据库密码错误或者已损坏,原文件已备份</source>
        <translation>Contraseña de base de datos errónea o base dañada; se guardó una copia del archivo original</translation>
    </message>
    <message>
        <source>數據庫讀取失敗，原文件保留不動，儀器重啓時將再次讀取！</source>
        <translation>No se pudo leer la base de datos. El archivo se conservó tal cual; ¡el instrumento lo leerá de nuevo en el próximo arranque!</translation>
    </message>
</context>
<context>
    <name>SystemInitWidget</name>
    <message>
        <source>初始化</source>
        <translation>Iniciando</translation>
    </message>
    <message>
        <source>下位机初始化失败!</source>
        <translation>¡Fallo al iniciar el controlador!</translation>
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
        <translation>Sonido</translation>
    </message>
    <message>
        <source>提示音</source>
        <translation>Pitido</translation>
    </message>
    <message>
        <source>靜音</source>
        <translation>Silencio</translation>
    </message>
    <message>
        <source>語言設定</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>熒幕亮度調節</source>
        <translation>Brillo de pantalla</translation>
    </message>
    <message>
        <source>儀器名稱</source>
        <translation>Nombre del instrumento</translation>
    </message>
    <message>
        <source>系統</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>系統設定已修改，是否保存？</source>
        <translation>Ajustes del sistema cambiados. ¿Guardar?</translation>
    </message>
</context>
<context>
    <name>TempArgSetWidget</name>
    <message>
        <source>PID参数设置</source>
        <translation>Ajustes PID</translation>
    </message>
    <message>
        <source>制冷片</source>
        <translation>Peltier</translation>
    </message>
    <message>
        <source>热盖</source>
        <translation>Tapa</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Probar</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>PCR温控调控系统</source>
        <translation>Control de temperatura PCR</translation>
    </message>
    <message>
        <source>温控</source>
        <translation>Control de temp.</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>制冷片傳感器異常！</source>
        <translation>¡Fallo del sensor del Peltier!</translation>
    </message>
    <message>
        <source>熱蓋傳感器異常！</source>
        <translation>¡Fallo del sensor de la tapa!</translation>
    </message>
</context>
<context>
    <name>TouchCalibration</name>
    <message>
        <source>请点击十字叉校准触摸屏</source>
        <translation>Toque la cruz para calibrar la pantalla táctil</translation>
    </message>
    <message>
        <source>是否确认修改</source>
        <translation>¿Confirmar el cambio?</translation>
    </message>
</context>
<context>
    <name>TouchCalibrationWidget</name>
    <message>
        <source>开始校准</source>
        <translation>Calibrar</translation>
    </message>
    <message>
        <source>触摸屏校准</source>
        <translation>Calibrar pantalla</translation>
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
        <translation>¡Hecho!</translation>
    </message>
</context>
<context>
    <name>WaveChart</name>
    <message>
        <source>曲线图</source>
        <translation>Gráfico</translation>
    </message>
</context>
<context>
    <name>WindTestWidget</name>
    <message>
        <source>风口测试</source>
        <translation>Ventilación</translation>
    </message>
    <message>
        <source>测试成功!</source>
        <translation>¡Prueba correcta!</translation>
    </message>
    <message>
        <source>非法帧类型!</source>
        <translation>¡Tipo de trama no válido!</translation>
    </message>
    <message>
        <source>非法命令标识!</source>
        <translation>¡Identificador de comando no válido!</translation>
    </message>
    <message>
        <source>指令长度错误!</source>
        <translation>¡Error de longitud de comando!</translation>
    </message>
    <message>
        <source>校验和错误!</source>
        <translation>¡Error de suma de comprobación!</translation>
    </message>
    <message>
        <source>测试失败!</source>
        <translation>¡Prueba fallida!</translation>
    </message>
    <message>
        <source>數據導出失敗！</source>
        <translation>¡Fallo al exportar los datos!</translation>
    </message>
    <message>
        <source>测试超时!</source>
        <translation>¡Tiempo de prueba agotado!</translation>
    </message>
    <message>
        <source>测试中...</source>
        <translation>Probando...</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>开关量测试</source>
        <translation>Prueba de interruptores</translation>
    </message>
    <message>
        <source>测试出风口</source>
        <translation>Salida de aire</translation>
    </message>
    <message>
        <source>测试进风口</source>
        <translation>Entrada de aire</translation>
    </message>
    <message>
        <source>测试开盖锁</source>
        <translation>Cierre de tapa</translation>
    </message>
    <message>
        <source>测试电阻丝</source>
        <translation>Resistencia</translation>
    </message>
</context>
<context>
    <name>ZSQLiteCipherDriver</name>
    <message>
        <source>Error opening database</source>
        <translation>Error al abrir la base de datos</translation>
    </message>
    <message>
        <source>Error closing database</source>
        <translation>Error al cerrar la base de datos</translation>
    </message>
    <message>
        <source>Unable to begin transaction</source>
        <translation>No se puede iniciar la transacción</translation>
    </message>
    <message>
        <source>Unable to commit transaction</source>
        <translation>No se puede confirmar la transacción</translation>
    </message>
    <message>
        <source>Unable to rollback transaction</source>
        <translation>No se puede revertir la transacción</translation>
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
        <translation>Atrás</translation>
    </message>
    <message>
        <source>中</source>
        <translation>中</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>Espacio</translation>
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
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>Espacio</translation>
    </message>
    <message>
        <source>回车</source>
        <translation>Intro</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Cerrar</translation>
    </message>
</context>
</TS>
