// setenv joins its value words with one blank and prints NAME=value; getenv
// gives the value back; printenv prints NAME=value. setenv with the name
// alone removes the variable and prints "NAME=" with nothing after it;
// printenv then prints "could not find NAME".
setenv KORVALE_T1 a b
echo {getenv KORVALE_T1}
printenv KORVALE_T1
setenv KORVALE_T1
printenv KORVALE_T1
