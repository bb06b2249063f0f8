// korvale
// Forms made, given texts and deleted again and again: each round's widgets
// hold the texts set in that round (read back here), and once a form is
// deleted nothing of it is left in the tree. Under the sanitizer build the
// leak check fails this test when a deleted widget's texts are not freed.
int round
for (round = 1; round <= 3; round = round + 1)
    create xform /f -title "round "{round}
    create xlabel /f/l -label "label "{round}
    create xbutton /f/b -script "echo pressed "{round}
    create xtoggle /f/t -onlabel "on "{round} -offlabel off
    create xdialog /f/d -value "value "{round}
    create xdraw /f/draw
    create xshape /f/draw/s -text "shape "{round} -coords [0,0,0][1,1,0]
    create xaxis /f/draw/a
    create xgraph /f/g
    create xplot /f/g/p
    create xtext /f/x -initialtext "text "{round}
    setfield /f/d value "dialog "{round}
    setfield /f/draw/s text "moved "{round} fg red
    xshow /f
    xflushevents
    echo {getfield /f title} / {getfield /f/l label} / {getfield /f/t onlabel} / {getfield /f/d value} / {getfield /f/draw/s text}
    delete /f
end
le /
