//korvale
// The window commands accept only widget elements: a missing path, an
// element of another class and a missing argument each get their message;
// xsimplot asks for a graph. Texts: the commands' own.
create neutral /x
xshow /x
xshowontop /x
xhide /x
xmap /x
xraise /x
xlower /x
xupdate /x
xshow /nothere
xhide
xshow /x extra
xsimplot /x data.nc
xsimplot /x
callfunc
function twice(w)
  echo {w} {w}
end
callfunc twice ab
echo still running
