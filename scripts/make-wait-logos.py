import math, subprocess
for lang, word in (("ru","ДРОВАК"),("en","DROVAK")):
    frames=[]
    for i in range(12):
        a=i*30
        outer=[(48+46*math.cos(math.radians(t)),48+46*math.sin(math.radians(t))) for t in range(a,a+101,4)]
        inner=[(48+40*math.cos(math.radians(t)),48+40*math.sin(math.radians(t))) for t in range(a+100,a-1,-4)]
        pts=" ".join("%.1f,%.1f"%p for p in outer+inner)
        f="f_%s_%02d.png"%(lang,i)
        subprocess.check_call(["/usr/bin/convert","-size","96x96","xc:white",
            "-fill","none","-stroke","#dde6f2","-strokewidth","6","-draw","circle 48,48 48,5",
            "-stroke","none","-fill","#2a72c7","-draw","polygon "+pts,
            "-stroke","none","-fill","#2a72c7","-draw","circle 48,48 48,14",
            "-fill","white","-draw","polygon "+" ".join("%.1f,%.1f"%p for p in [(48+12.5*math.cos(math.radians(t)),31+12.5*math.sin(math.radians(t))) for t in range(180,361,10)]+[(60.5,36),(55.5,36)]+[(48+7.5*math.cos(math.radians(t)),31+7.5*math.sin(math.radians(t))) for t in range(360,179,-10)]+[(40.5,36),(35.5,36)]),
            "-stroke","none","-fill","white","-draw","roundrectangle 32,34 64,57 4,4",
            "-fill","#1d3557","-draw","circle 48,43 48,47","-draw","rectangle 46,44 50,52",
            "-fill","white","-font","DejaVu-Sans-Bold","-pointsize","8","-gravity","north","-annotate","+0+62",word,f])
        frames.append(f)
    subprocess.check_call(["/usr/bin/convert","-delay","8","-loop","0"]+frames+["-colors","64","%s_logo_gif.gif"%lang])
