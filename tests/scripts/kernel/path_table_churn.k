// korvale
// Random renames, index changes, moves, copies, creates and deletes (fixed
// seed) over a small tree, with the paths the tree has checked against the
// path table throughout: every path that el lists is found by exists, no
// path is listed twice (no two siblings share a name and index), and
// countelementlist counts what el lists. Operations that would be refused
// or would overwrite an element are not tried, so nothing but the counts
// below is printed (after the protection notes of the set-up): 0
// mismatches in all 41 checks (one every 25 operations, one at the start)
// over 1000 operations.
randseed 4242
// The elements are of a type whose name and index may be set.
setfieldprot -debug > prot.txt
create neutral /proto/r
setfieldprot /proto/r -readwrite name index
addobject rnode /proto/r
create rnode /t
int mismatches = 0
int checks = 0

function rnd(n)
  int n
  int r = {trunc {rand 0 {n}}}
  if (r >= n)
    r = n - 1
  end
  return {r}
end

function pick
  int n = {getarg {el /t/##[]} -count}
  if (n == 0)
    return "/t"
  end
  return {getarg {el /t/##[]} -arg {{rnd {n}} + 1}}
end

// 1 when path q is p or lies below it.
function within(q, p)
  str q, p
  if ({strcmp {q} {p}} == 0)
    return 1
  end
  return {strncmp {q} {p}/ {{strlen {p}} + 1}} == 0
end

function check
  str p, q
  int n = 0
  int i = 0
  foreach p ({el /t/##[]})
    n = n + 1
    if (!{exists {p}})
      echo not found: {p}
      mismatches = mismatches + 1
    end
    i = 0
    foreach q ({el /t/##[]})
      i = i + 1
      if (i < n && {strcmp {p} {q}} == 0)
        echo listed twice: {p}
        mismatches = mismatches + 1
      end
    end
  end
  if (n != {countelementlist /t/##[]})
    echo el lists {n}, countelementlist {countelementlist /t/##[]}
    mismatches = mismatches + 1
  end
  checks = checks + 1
end

function churn(count)
  int count, k, op, idx
  str p, q, name, target
  for (k = 0; k < count; k = k + 1)
    op = {rnd 6}
    p = {pick}
    q = {pick}
    name = {getarg n0 n1 n2 -arg {{rnd 3} + 1}}
    idx = {rnd 3}
    if ({getarg {el /t/##[]} -count} > 40)
      op = 5
    end
    if (op == 0)
      target = {q} @ "/" @ {name} @ "[" @ {idx} @ "]"
      if (!{exists {target}})
        create rnode {target}
      end
    elif (op == 1 && {strcmp {p} /t} != 0)
      target = {getpath {p} -head} @ {name} @ "[" @ {getfield {p} index} @ "]"
      if (!{exists {target}})
        setfield {p} name {name}
      end
    elif (op == 2 && {strcmp {p} /t} != 0)
      target = {getpath {p} -head} @ {getfield {p} name} @ "[" @ {idx} @ "]"
      if (!{exists {target}})
        setfield {p} index {idx}
      end
    elif (op == 3 && {strcmp {p} /t} != 0 && !{within {q} {p}})
      target = {q} @ "/" @ {name} @ "[" @ {idx} @ "]"
      if (!{exists {target}})
        move {p} {target}
      end
    elif (op == 4 && !{within {q} {p}})
      target = {q} @ "/" @ {name} @ "[" @ {idx} @ "]"
      if (!{exists {target}})
        copy {p} {target}
      end
    elif (op == 5 && {strcmp {p} /t} != 0)
      delete {p}
    end
    if (k % 25 == 24)
      check
    end
  end
end

check
churn 1000
echo checks {checks} mismatches {mismatches}
