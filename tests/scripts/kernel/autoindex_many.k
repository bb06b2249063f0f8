// korvale
// -autoindex under a parent with hundreds of children takes the lowest free
// index each time: 300 creates give 0 to 299; after deleting e[250], e[37]
// and e[0] the next three get 0, 37 and 250, then 300 follows; a child
// moved to another parent frees its index; another name starts at 0; copy -autoindex
// fills the same way.
create neutral /p
int i
for (i = 0; i < 300; i = i + 1)
  create neutral /p/e -autoindex
end
echo {countelementlist /p/e[]} {getfield /p/e[299] index}
delete /p/e[250]
delete /p/e[37]
delete /p/e[0]
str got = ""
for (i = 0; i < 4; i = i + 1)
  create neutral /p/e -autoindex
  got = got @ " " @ {getfield ^ index}
end
echo {got}
create neutral /q
move /p/e[120] /q
create neutral /p/e -autoindex
echo {getfield ^ index} {exists /q/e[120]}
create neutral /p/g -autoindex
echo {getfield ^ index}
copy /p/e[5] /p -autoindex
echo {exists /p/e[301]} {exists /p/e[302]}
