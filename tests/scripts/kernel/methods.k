// korvale
// setmethod accepts -1, 0, 2-5, 10 and 11, announcing each; any other number
// is refused with the list of valid methods; more than two words print the
// usage and the note on the global change.
setmethod -1
setmethod 3
setmethod 10
setmethod 6
setmethod /a /b 2
