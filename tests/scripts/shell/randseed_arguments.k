// korvale
// randseed and randseed2 take at most one seed: more is refused with the
// usage, returns 0 and leaves the generator as it was. After randseed 12345
// the draws are 0.543069661 0.511007845 0.437955052 (the same Python
// transcription of ran1 as the random-sequence test), refused seedings
// in between or not.
randseed 12345
echo {rand 0 1}
randseed 1 2
echo {randseed 1 2}
echo {rand 0 1}
randseed2 1 2
echo {rand 0 1}
